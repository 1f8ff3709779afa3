/*
 * Decides whether a frame source's image size replaces the current Width and Height, and words the
 * reason when it does not. judge_source_size makes the decision without side effects;
 * image_size_to_take calls it, logs the sentence if there is one and passes on the size.
 */
#include "virtual_camera/SourceImageSize.h"

#include "virtual_camera/FeatureLimits.h"

#include "gentl_producer/Logging.h"

#include <fmt/format.h>
#include <text/printable.h>

namespace VirtualCamera {
namespace {

std::optional<std::string> size_refusal(const image_size& size)
{
    const struct {
        std::string_view feature;
        int32_t value;
        const features::value_range& range;
    } sides[] = {{"Width", size.width, features::width_range}, {"Height", size.height, features::height_range}};
    // Width is checked before Height, and the first side out of range supplies the reason, so a
    // size that breaks both limits is reported for Width only.
    for (const auto& side : sides) {
        if (auto limits = features::range_refusal(side.value, side.range))
            return fmt::format("its images are {} x {}, outside the limits of {} ({})", size.width, size.height,
                               side.feature, *limits);
    }
    return std::nullopt;
}

} // namespace

source_size_outcome judge_source_size(std::string_view path, const std::optional<image_size>& size, image_size kept,
                                      std::optional<std::string_view> locked)
{
    // An empty size never equals kept, so a source without an image goes on to get its reason.
    if (size == kept)
        return {}; // nothing to take, nothing to say
    // The first reason that applies wins: a missing image, then the lock, then the limits. The
    // limits are therefore not examined while the format is locked.
    std::optional<std::string> refused;
    if (!size)
        refused = "no image there decodes";
    else if (locked)
        refused = std::string(*locked);
    else
        refused = size_refusal(*size);
    if (!refused)
        return {size, {}, spdlog::level::off};
    // A folder without an image has no size to take; what it lacks is said when it streams.
    return {std::nullopt,
            fmt::format("Width and Height stay {} x {} for the source '{}': {}.", kept.width, kept.height,
                        text::printable(path), *refused),
            size ? spdlog::level::warn : spdlog::level::debug};
}

std::optional<image_size> image_size_to_take(std::string_view device, std::string_view path,
                                             const std::optional<image_size>& size, image_size kept,
                                             std::optional<std::string_view> locked)
{
    source_size_outcome outcome = judge_source_size(path, size, kept, locked);
    // The sentence is empty both when a size is taken and when it already matches, so neither case
    // is logged.
    if (!outcome.kept.empty()) {
        if (const auto logger = GenTL::Producer::logger_for_level(outcome.level))
            logger->log(outcome.level, "device '{}': {}", text::printable(device), outcome.kept);
    }
    return outcome.taken;
}

} // namespace VirtualCamera
