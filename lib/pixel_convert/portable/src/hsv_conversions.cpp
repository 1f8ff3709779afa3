// HSV to colour. The kernels are not built yet: the rows carry null functions.
#include "named_rows.h"

#include <pixel_convert/portable/portable_tables.h>

namespace pixel_convert::portable {

using namespace named;

conversion_table portable_hsv_to_bgr_table()
{
    static constexpr conversion_entry rows[] = {table_row("BGR4", "HSV4"), table_row("BGR4", "HSV3")};
    return rows;
}

} // namespace pixel_convert::portable
