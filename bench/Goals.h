#pragma once

#include <string>
#include <vector>

namespace bench {

/// One measured figure against its baseline, measured in the same run, with the ratio the
/// figure may reach at most.
struct Figure {
    std::string name;
    double measured = 0;
    double baseline = 0;
    std::string unit;
    double goal = 0;

    double Ratio() const { return baseline > 0 ? measured / baseline : 0; }
    bool Met() const { return baseline > 0 && measured > 0 && Ratio() <= goal; }
};

/// Prints each figure as a row of the benchmark table (figure, measured, baseline, ratio,
/// goal, verdict; `make bench` gathers the rows of every benchmark) and returns the exit
/// status: 0 when every goal is met, 1 when one is missed or could not be measured.
int Report(const std::vector<Figure>& figures);

} // namespace bench
