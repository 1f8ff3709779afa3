/*
 * Turns failed loads and stores of the configuration into messages. The load and store failures
 * log their reason in full, then return an error object whose text is shortened to what the
 * last-error buffer holds. The reason for a failed file replacement is built separately, from a
 * table keyed by the step that failed, except for the create step, which has its own wording.
 * Paths and names from outside are escaped before they enter such a reason.
 */
#include "virtual_camera/ConfigFailure.h"

#include "gentl_producer/LastError.h"
#include "gentl_producer/Logging.h"

#include <fmt/format.h>
#include <platform/utf8_path.h>
#include <text/printable.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace VirtualCamera {

namespace {

using step = platform::replace_failure::step;

constexpr std::string_view store_failed = "Failed to store virtual interface config file.";
// One byte of the buffer is left for the terminating NUL.
constexpr std::size_t longest_last_error = sizeof(GenTL::LastError::text) - 1;
constexpr std::string_view cut_mark = " [...] ";

// What each step of a replace says of the path, the name the step worked on and the system's reason.
struct step_words {
    step at;
    std::string_view words;
    bool file_kept; // the old file, if there was one, is as it was
};
// Each step but `create` needs a row, because the lookup in replace_failure_reason uses its result
// without testing for a miss. The words may use only the arguments named there: path, name, reason
// and done.
constexpr std::array replace_steps{
    step_words{step::find_file, "Cannot write '{path}': {reason}", true},
    step_words{step::read_only, "Cannot write '{path}': the file is read-only", true},
    step_words{step::attributes,
               "Cannot write '{path}': the new file cannot take the old one's extended attribute '{name}': {reason}",
               true},
    step_words{step::permissions,
               "Cannot write '{path}': the new file cannot take the old one's permission bits: {reason}", true},
    step_words{step::write, "Cannot write '{path}': the new file cannot be written to disk: {reason}", true},
    step_words{step::rename, "Cannot write '{path}': the new file cannot take the old one's place: {reason}", true},
    step_words{step::flush_folder, "'{path}' was {done}, but its folder '{name}' cannot be flushed to disk: {reason}",
               false},
};

// The folder named once, and the file by its name in it; a path whose links end in another folder whole.
std::string creation_failure(std::string_view path, const platform::replace_failure& failure)
{
    const std::filesystem::path given = platform::path_from_utf8(path);
    // A bare file name has no parent path; "." stands in for it, so that it can still match the
    // folder the failure names.
    const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : ".";
    const std::string file =
        folder == platform::path_from_utf8(failure.name) ? platform::utf8_of(given.filename()) : std::string(path);
    return fmt::format("No new file can be made in the folder '{}' to replace '{}': {}", text::printable(failure.name),
                       text::printable(file), failure.error.message());
}

void log_error(std::string_view text)
{
    // The text is passed as an argument, not as the format, so braces in a path or reason are
    // printed as they are.
    if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::err))
        logger->error("{}", text);
}

} // namespace

std::string last_error_text(std::string_view text)
{
    if (text.size() <= longest_last_error)
        return std::string(text);
    // The cuts fall between UTF-8 characters, moving into the part that goes.
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // With a limit of 255 and a 7-byte mark, 248 bytes are kept, 124 on each side: a text of 300
    // bytes keeps bytes 0 to 123 and 176 to 299.
    const std::size_t kept = longest_last_error - cut_mark.size();
    std::size_t head = kept / 2;
    // A UTF-8 character has at most three continuation bytes, so three steps reach its first byte;
    // the bound also stops the loop in text that is not UTF-8.
    for (int back = 0; back < 3 && head > 0 && continues(head); ++back)
        --head;
    std::size_t tail = text.size() - (kept - kept / 2);
    // Moving forward only shortens the tail, so the result stays within the limit.
    for (int ahead = 0; ahead < 3 && tail < text.size() && continues(tail); ++ahead)
        ++tail;
    return fmt::format("{}{}{}", text.substr(0, head), cut_mark, text.substr(tail));
}

GenTL::Error load_failure(std::string_view answer, std::string_view reason)
{
    log_error(fmt::format("Invalid data format ({})", reason));
    return GenTL::Error(GenTL::GC_ERR_ERROR, last_error_text(fmt::format("{} {}", answer, reason)));
}

GenTL::Error store_failure(GenTL::GC_ERROR code, std::string_view reason)
{
    const std::string text = fmt::format("{} {}", store_failed, reason);
    log_error(text);
    return GenTL::Error(code, last_error_text(text));
}

void store_warning(std::string_view text)
{
    if (const auto logger = GenTL::Producer::logger_for_level(spdlog::level::warn))
        logger->warn("{}", text);
}

std::string owner_change_warning(std::string_view path, const platform::owner_change& change)
{
    return fmt::format("'{}' now belongs to {}, who stored it, not to {} as before: only a privileged process may "
                       "keep another user's file as its owner",
                       text::printable(path), text::printable(change.after), text::printable(change.before));
}

std::string replace_failure_reason(std::string_view path, const platform::replace_failure& failure)
{
    const std::string_view left = failure.file_was_there ? "; the file is as it was." : "; no file was made.";
    if (failure.failed == step::create)
        return creation_failure(path, failure) + std::string(left);
    const auto words = std::ranges::find(replace_steps, failure.failed, &step_words::at);
    // The format is chosen at run time, so its placeholders are not checked by the compiler. Where
    // the new file is already in place, the sentence ends with a full stop instead of saying that
    // nothing changed.
    return fmt::format(fmt::runtime(words->words), fmt::arg("path", text::printable(path)),
                       fmt::arg("name", text::printable(failure.name)), fmt::arg("reason", failure.error.message()),
                       fmt::arg("done", failure.file_was_there ? "replaced" : "made")) +
           std::string(words->file_kept ? left : ".");
}

} // namespace VirtualCamera
