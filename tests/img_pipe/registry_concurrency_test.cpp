/*
 * Requests each backend table from two threads at once and checks that both received it complete.
 * The threads meet at the start line before calling, so that their calls overlap as far as
 * possible, and the main thread reads the results only after joining both.
 */
#include <pixel_convert/neon/neon_registry.h>
#include <pixel_convert/portable/portable_registry.h>

#include "StartLine.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

// A registry's getter with the mask and list sizes that a completely filled table must show.
struct registry_case
{
    const char* name;
    pixel_convert::conversion_backend_table (*get)();
    uint32_t cpu_mask;
    size_t table_getters, dynamic_resolvers, param_resolvers;
};

TEST(RegistryConcurrency, TwoFirstCallersBothSeeTheFilledTable)
{
    constexpr registry_case registries[] = {
        {"portable", pixel_convert::portable::get_portable_backend_table, 1, 36, 3, 2},
        {"neon", pixel_convert::neon::get_neon_backend_table, 8, 21, 2, 2}};
    for (const auto& r : registries) {
        std::array<pixel_convert::conversion_backend_table, 2> seen;
        GenTL::Testing::StartLine start{2};
        std::array<std::thread, 2> threads;
        for (size_t i = 0; i < threads.size(); ++i) {
            threads[i] = std::thread([&, i] {
                start.arrive_and_wait();
                // Each thread writes only its own element, so the array needs no lock.
                seen[i] = r.get();
            });
        }
        for (auto& t : threads)
            t.join();
        for (const auto& table : seen) {
            EXPECT_EQ(table.cpu_mask, r.cpu_mask) << r.name;
            EXPECT_EQ(table.table_getters.size(), r.table_getters) << r.name;
            EXPECT_EQ(table.dynamic_resolvers.size(), r.dynamic_resolvers) << r.name;
            EXPECT_EQ(table.param_resolvers.size(), r.param_resolvers) << r.name;
        }
    }
}

} // namespace
