#pragma once
// The frame IDs one device of the soak run delivered, in order. IDs count up by one from 0, where every
// configuration of a source starts them again (SourceSequence judges those restarts). Any other step is a fault
// of the producer's numbering, judged here: IDs skipped are frames lost, also those of a configuration whose
// first frame came with an ID above 0, which the frame's bytes tell (SourceSequence::opens_announced); an ID
// delivered again, or one below the last, leaves its frame without a place: its bytes are not compared with any
// frame's, and the IDs after it follow the last one in place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FrameIds {
public:
    // Whether `frame_id` comes next: ID 0, or the one after the last.
    bool follows(uint64_t frame_id) const { return frame_id == 0 || (last_ && frame_id == *last_ + 1); }
    // Whether the frame's ID says which frame it is: the first, ID 0, or above the last one. `restart`: the frame
    // is its configuration's first, and the IDs below it were lost.
    bool take(uint64_t frame_id, bool restart = false);

    uint64_t skipped() const { return skipped_.ids; }
    uint64_t repeated() const { return repeated_.ids; }
    uint64_t backwards() const { return backwards_.ids; }
    // A reason for each kind of fault, with its first.
    std::vector<std::string> failures() const;

private:
    struct Fault {
        uint64_t times = 0; // how often it happened
        uint64_t ids = 0;   // the IDs it took: for a skip, those passed over
        std::string first;
    };
    void fault(Fault& kind, uint64_t ids, std::string what);

    std::optional<uint64_t> last_;
    Fault skipped_;
    Fault repeated_;
    Fault backwards_;
};
