// The validation report of a job: one self-contained HTML page (inline style sheet and SVG, no
// script, nothing loaded from elsewhere) that sets the record's statistics beside their
// distribution over the traces, and a tidy CSV of every number it draws.
#pragma once

#include <string>
#include <vector>

#include "validate/comparison.h"
#include "validate/series.h"

namespace flowsynth::validate {

// The files the report was made from, named as the user gave them.
struct SourceNames {
  std::string deck, cards;
};

// The page: a section for each job (`compared` by job) with its labels, stations and what its
// generation was built from, the warnings (repeated generated values at the edge of a month's
// distribution; targets the traces do not keep; targets that differ from the record; other
// recorded statistics outside the central 95% of the traces), the record and a few traces
// month by month, the monthly statistics of every station, the same-month correlations of
// every pair, the droughts and annual totals and the flow-duration curves; then what each
// statistic is. The same inputs give the same bytes.
std::string validation_page(const std::vector<JobSeries>& jobs,
                            const std::vector<Comparison>& compared, const SourceNames& names);

// The numbers of the page, one row per job, statistic, station, month or duration point and
// source:
//   job,statistic,station,with_station,month,exceedance_percent,source,trace,quantile,value
// with source "recorded" (the record's value), "target" (the statistic the generation was
// built from, where it sets one), "trace" (one trace's, numbered from 1) or "traces" (a
// quantile over the traces, 0.025-0.975); month is the calendar month; an empty value is a
// statistic the sample cannot give.
std::string validation_csv(const std::vector<JobSeries>& jobs,
                           const std::vector<Comparison>& compared);

}  // namespace flowsynth::validate
