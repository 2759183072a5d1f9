#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// The usual console table, collecting each benchmark's items per second (the median when
// repeated) so that Finalize can print them side by side.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto rate = run.counters.find("items_per_second");
            if (rate == run.counters.end())
                continue;
            if (median || (run.run_type == Run::RT_Iteration &&
                           !m_rates.contains(run.run_name.function_name)))
                m_rates[run.run_name.function_name] = rate->second.value;
        }
    }

protected:
    // Items per second by benchmark name; 0 for one that did not run.
    double rate(const std::string& name) { return m_rates[name]; }
    const std::map<std::string, double>& rates() const { return m_rates; }

private:
    std::map<std::string, double> m_rates;
};
