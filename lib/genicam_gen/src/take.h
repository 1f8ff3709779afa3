#pragma once
#include <utility>

namespace genicam_gen::detail {

// Moves a parameter field out and leaves the field empty (a moved-from optional would stay set).
template <class T>
T take(T& field) {
    return std::exchange(field, T{});
}

}  // namespace genicam_gen::detail
