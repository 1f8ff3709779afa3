#include "gentl_producer/ForceLink.h"

void GenTL::Producer::force_link_transport_layer() {}
