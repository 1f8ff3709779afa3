#pragma once
#include <optional>
#include <string>

namespace qrv_grab {

// Where saved frames go, checked before the producer is loaded. `--png-prefix PATH` names PATH_<frame>.png in
// PATH's folder; a PATH that names a folder, one that exists or one ending in '/', names <PATH>/frame_<frame>.png.
// `given` tells a PATH of the user's from the default, which the refusal then does not quote.
struct frame_prefix {
    std::optional<std::string> prefix; // none when the folder cannot take the frames
    std::string error;                  // then why, naming the folder
};
frame_prefix checked_frame_prefix(const std::string& png_prefix, bool given);

} // namespace qrv_grab
