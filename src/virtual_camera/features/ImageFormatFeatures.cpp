/*
 * Adds Width, Height, binning, decimation, PixelFormat and PayloadSize. Reads of the stored
 * features come from the property record; writes of size and pixel format go through the data
 * stream, while the sampling factors are written straight into the record. Ranges, value sets and
 * locks are set on the nodes only, so a raw register write is not held to them. PayloadSize is not
 * stored but worked out at each read, and that is where an unusable format shows up as an error.
 */
#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/PropertyRegister.h"

#include "virtual_camera/DataStream.h"
#include "virtual_camera/FeatureLimits.h"
#include "virtual_camera/ImageFormatCheck.h"

#include <array>
#include <limits>
#include <string_view>

namespace VirtualCamera::features {
namespace {

struct size_feature {
    std::string_view name;
    std::string_view register_name;
    int32_t device_properties::*field;
    // The stream's setter, used for writes in place of `field`, which serves reads only.
    void (DataStream::*set)(uint32_t);
    value_range range;
};

constexpr std::array<size_feature, 2> size_features{{
    {"Width", "WidthRegister", &device_properties::Width, &DataStream::set_width, width_range},
    {"Height", "HeightRegister", &device_properties::Height, &DataStream::set_height, height_range},
}};

// Rows follow the register table: both binning factors, then both decimation factors.
constexpr std::array<field_feature<int32_t>, 4> sampling_features{{
    {"BinningHorizontal", "BinningHorizontal_Register", &device_properties::BinningHorizontal},
    {"BinningVertical", "BinningVertical_Register", &device_properties::BinningVertical},
    {"DecimationHorizontal", "DecimationHorizontal_Register", &device_properties::DecimationHorizontal},
    {"DecimationVertical", "DecimationVertical_Register", &device_properties::DecimationVertical},
}};

// Sizes are stored unchecked, as written; only the 32-bit register view reinterprets them.
template <typename T>
ScalarGetter<uint32_t> property_as_u32(registered_device& state, T device_properties::*field)
{
    return [&state, field](uint32_t& value) {
        // A negative stored value wraps: -1 reads back as 4294967295. No error is raised here.
        value = static_cast<uint32_t>(read_property(state, field));
        return Error{};
    };
}

void declare_size(Builder& builder, const remote_feature_context& context, const size_feature& row)
{
    auto& feature = add_feature_on<gg::Integer>(builder, std::string(row.name), [&]() -> auto& {
        // Both accessors keep copies of the row's member pointers and a reference to the stream or
        // the state, so they do not depend on `row` or `context` after this call.
        return builder.add_reg_rw(std::string(row.register_name), property_as_u32(context.state, row.field),
                                  ScalarSetter<uint32_t>([&stream = context.stream, set = row.set](uint32_t value) {
                                      (stream.*set)(value);
                                      // The size setters return nothing, so a write through this
                                      // register cannot report a refused value.
                                      return Error{};
                                  }));
    });
    set_range(feature, row.range);
    feature.pIsLocked = params_lock;
}

void declare_sampling(Builder& builder, const remote_feature_context& context, const field_feature<int32_t>& row)
{
    auto& feature = add_feature_on<gg::Integer>(builder, std::string(row.name), [&]() -> auto& {
        return add_property_register(builder, std::string(row.register_name), context.state, row.field);
    });
    // Limits what GenApi accepts for the node to the listed factors; the register beneath stores
    // any `int32_t` written to it.
    feature.ValidValueSet.assign(sampling_values.values.begin(), sampling_values.values.end());
    feature.pIsLocked = params_lock;
}

void declare_pixel_format(Builder& builder, const remote_feature_context& context)
{
    auto& format = add_feature_on<gg::Enumeration>(builder, "PixelFormat", [&]() -> auto& {
        return builder.add_reg_rw("PixelFormatRegister", property_as_u32(context.state, &device_properties::PixelFormat),
                                  ScalarSetter<uint32_t>([&stream = context.stream](uint32_t value) {
                                      // Unlike the sizes, a pixel format can be refused, and the
                                      // stream's error reaches the writer.
                                      return stream.set_pixel_format(value);
                                  }));
    });
    set_entries(format, pixel_format_entries{});
    format.pIsLocked = params_lock;
}

} // namespace

void declare_image_format(Builder& builder, const remote_feature_context& context)
{
    for (const auto& row : size_features)
        declare_size(builder, context, row);
    for (const auto& row : sampling_features)
        declare_sampling(builder, context, row);
    declare_pixel_format(builder, context);
}

// Goes through `checked_payload_size`, so a consumer asking how large its buffers must be gets an
// error, not a wrong size, when the stored format is unusable. It is declared apart from
// `declare_image_format` because other registers lie between PixelFormat and PayloadSize.
void declare_payload_size(Builder& builder, const remote_feature_context& context)
{
    auto& payload = add_feature_on<gg::Integer>(builder, "PayloadSize", [&]() -> auto& {
        return builder.add_reg_rw("PayloadSizeRegister", ScalarGetter<uint32_t>([&state = context.state](uint32_t& value) {
                                      auto size = checked_payload_size(state.properties());
                                      if (!size)
                                          return Error(std::move(size).error());
                                      // The image part is at most 2147483647 bytes once checked,
                                      // which leaves as much again and more for the chunk trailer
                                      // before 32 bits would overflow.
                                      value = static_cast<uint32_t>(*size);
                                      return Error{};
                                  }));
    });
    // Replaces any list the node already had. Each name is something the size depends on; without
    // them a consumer could go on using a cached size after a change of format or chunk settings.
    payload.pInvalidator = {"Width", "Height", "PixelFormat", "ChunkModeActiveRegister", "ChunkEnableRegister"};
}

} // namespace VirtualCamera::features
