// Mono to colour expansion. The kernels are not built yet: the rows carry null functions.
#include "named_rows.h"

#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {

using namespace named;

conversion_table portable_mono8_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR3", "Y800"), table_row("BGR4", "Y800"),
                                                table_row("RGB6", "Y800")};
    return rows;
}

conversion_table portable_mono16_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR3", "Y16 "), table_row("BGR4", "Y16 "),
                                                table_row("RGB6", "Y16 ")};
    return rows;
}

} // namespace pixel_convert::portable
