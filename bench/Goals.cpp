#include "Goals.h"

#include <cstdio>

namespace bench {

int Report(const std::vector<Figure>& figures)
{
    int status = figures.empty() ? 1 : 0;
    // The console reporter may leave a colour reset without a line end.
    std::printf("\n");
    for (const Figure& f : figures) {
        std::printf("| %-44s | %10.2f %-3s | %10.2f %-3s | %6.2f | <= %4.2f | %-4s |\n",
            f.name.c_str(), f.measured, f.unit.c_str(), f.baseline, f.unit.c_str(), f.Ratio(),
            f.goal, f.Met() ? "met" : "MISS");
        if (!f.Met())
            status = 1;
    }
    std::fflush(stdout);
    return status;
}

} // namespace bench
