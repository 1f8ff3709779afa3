// PWL decompanding to float Bayer. The kernels are not built yet: the rows carry null functions.
#include "pixel_convert/portable/table_rows.h"

#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {


conversion_table portable_pwl_to_float_table()
{
    static constexpr conversion_entry rows[] = {table_row("RGf0", "PWL2"), table_row("RGf0", "PWL1"),
                                                table_row("RGf0", "PWL3")};
    return rows;
}

} // namespace pixel_convert::portable
