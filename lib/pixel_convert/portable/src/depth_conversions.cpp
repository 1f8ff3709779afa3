// Bit-depth changes within one layout. The kernels are not built yet: the rows carry null functions.
#include "named_rows.h"

#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {

using namespace named;

conversion_table portable_depth_8_to_16_table()
{
    static constexpr conversion_entry rows[] = {table_row("BG16", "BA81"), table_row("GB16", "GBRG"),
                                                table_row("RG16", "RGGB"), table_row("BA16", "GRBG"),
                                                table_row("Y16 ", "Y800"), table_row("RAW2", "RAW1")};
    return rows;
}

conversion_table portable_depth_16_to_8_table()
{
    static constexpr conversion_entry rows[] = {table_row("BA81", "BG16"), table_row("GBRG", "GB16"),
                                                table_row("RGGB", "RG16"), table_row("GRBG", "BA16"),
                                                table_row("Y800", "Y16 "), table_row("RAW1", "RAW2")};
    return rows;
}

} // namespace pixel_convert::portable
