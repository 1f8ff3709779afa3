#pragma once
#include "util/RegisterMapEntry.h"

#include <GenTL/GenTL.h>

namespace GenTL::Producer {

// Register getters that answer a module's info query, so that a register read answers exactly as
// the query does. `query` is called as query(piType, pBuffer, piSize).
template <typename Query>
Util::StringGetter info_text_getter(Query query)
{
    return [query = std::move(query)](char* buffer, size_t size) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        return query(&type, buffer, &size);
    };
}

// A text the module does not have (GC_ERR_NOT_AVAILABLE) reads as an empty text: the info query may
// say so, a readable feature may not.
inline Util::StringGetter empty_when_not_available(Util::StringGetter get)
{
    return [get = std::move(get)](char* buffer, size_t size) {
        Error result = get(buffer, size);
        if (result.code() != GC_ERR_NOT_AVAILABLE)
            return result;
        if (size > 0)
            buffer[0] = '\0';
        return Error();
    };
}

// The query writes into a value of the register's width.
template <Util::RegisterScalar T, typename Query>
Util::ScalarGetter<T> info_value_getter(Query query)
{
    return [query = std::move(query)](T& value) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = sizeof(T);
        return query(&type, &value, &size);
    };
}

} // namespace GenTL::Producer
