#include "virtual_camera/features/FeatureGroups.h"
#include "virtual_camera/features/SensorFeatureGroups.h"

// Features whose behaviour comes later keep their registers' places here.
namespace VirtualCamera::features {

void declare_sensor_placeholders(Builder& builder, const remote_feature_context& context)
{
    declare_sensor_features(builder, context);
    declare_user_sets(builder, context);
    declare_link_throughput_features(builder, context);
}

} // namespace VirtualCamera::features
