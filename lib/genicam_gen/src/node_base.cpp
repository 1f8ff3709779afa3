/*
 * Constructs the parts that node and register records share, either from a name alone or from a
 * name and a parameter record whose fields are taken over one by one.
 */
#include <genicam_gen/node_base.h>
#include <genicam_gen/register_base.h>

#include "take.h"

namespace genicam_gen {

using detail::take;

node_base::node_base(std::string name) : Name(std::move(name)) {}

node_base::node_base(std::string name, params&& p)
    : Name(std::move(name)),
      NameSpace(take(p.NameSpace)),
      ToolTip(take(p.ToolTip)),
      Description(take(p.Description)),
      DisplayName(take(p.DisplayName)),
      Visibility(take(p.Visibility)),
      EventID(take(p.EventID)),
      pIsImplemented(take(p.pIsImplemented)),
      pIsAvailable(take(p.pIsAvailable)),
      pIsLocked(take(p.pIsLocked)),
      ImposedAccessMode(take(p.ImposedAccessMode)) {}

register_base::register_base(std::string name) : node_base(std::move(name)) {}

// pAddress, pIndex and PollingTime have no counterpart in the parameters and keep their defaults.
register_base::register_base(std::string name, params&& p)
    : node_base(std::move(name), std::move(p)),
      Streamable(take(p.Streamable)),
      AccessMode(take(p.AccessMode)),
      pPort(take(p.pPort)),
      Cachable(take(p.Cachable)),
      pInvalidator(take(p.pInvalidator)) {
    // An absent address leaves the vector empty. The cast keeps the bit pattern, so
    // 0xFFFFFFFFFFFFFFFF is stored as -1.
    if (const auto address = take(p.Address)) Address.push_back(static_cast<std::int64_t>(*address));
    if (const auto length = take(p.Length)) Length.set_value(*length);
}

}  // namespace genicam_gen
