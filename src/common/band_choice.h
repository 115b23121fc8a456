#pragma once
// Whether a large job goes to the band workers or stays on the caller. On CPUs that other
// processes keep busy, a worker put aside in the middle of its band holds the job until it runs
// again, and the caller alone is quicker than the four together. Each way's time a pixel is
// followed; the quicker is taken, and the other tried again every so often, as the load moves.
// Either way draws the same bits: only the time differs.
#include <cstdint>

namespace gsx {

class BandChoice {
public:
    // Jobs from one try of the way not taken to the next.
    static constexpr uint32_t kRetry = 32;

    // The way of the next job: true for the workers.
    bool workers() {
        ++jobs_;
        retry_ = false;
        if (!timed_[1]) return true;
        if (!timed_[0]) return retry_ = true, false;
        const bool quicker = cost_[1] <= cost_[0];
        if (jobs_ % kRetry != 0) return quicker;
        retry_ = true;
        return !quicker;
    }

    // What the job workers() chose took. A try stands for its way alone, so that one try can
    // bring a way back; the way taken is followed by the mean of its last times.
    void took(bool workers, int64_t pixels, double seconds) {
        if (pixels <= 0 || !(seconds >= 0)) return;
        const int k = workers ? 1 : 0;
        const double c = seconds / double(pixels);
        cost_[k] = timed_[k] && !retry_ ? (cost_[k] + c) / 2 : c;
        timed_[k] = true;
    }

private:
    double cost_[2] = {0, 0};  // seconds a pixel lately: the caller alone, the workers
    bool timed_[2] = {false, false};
    bool retry_ = false;
    uint32_t jobs_ = 0;
};

}  // namespace gsx
