/*
 * Puts what became of the report into words, from the name it is shown by, an errno and the
 * merge's counts. The texts for the summary go through merge::SummaryLine, which adds the
 * program's name and the line's end; those for a box are returned bare, with a bar where the box
 * breaks a line.
 */
#include "merge/report/report_words.h"

#include <cstdio>
#include <cstring>

#include "merge/exchange.h"
#include "merge/run_summary.h"

namespace jb::report {
namespace {

// The counts come as doubles; this format gives them no decimals and no exponent, so 1234 reads
// "1234".
std::string Count(double n) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", n);
  return text;
}

std::string Where(const std::string& shown) {
  return shown == "standard output" ? "went to standard output" : "is " + shown;
}

std::string Report(const std::string& shown) {
  return shown == "standard output" ? "the report on standard output" : "the report " + shown;
}

}  // namespace

std::string ReportWrittenLine(const std::string& shown, double disagreements, double in_both) {
  std::string text = "the report of every company of both " + Where(shown) + ": ";
  // Tested first: with no company in both, disagreements is 0 as well, and the next branch would
  // boast of agreeing on 0 companies.
  if (in_both == 0) {
    text += std::string("no company of the supplied ") + merge::kSuppliedTable +
            " was in yours already.";
  } else if (disagreements == 0) {
    text += std::string("the supplied ") + merge::kSuppliedTable + " agrees with yours on all " +
            Count(in_both) + (in_both == 1 ? " company" : " companies") + " in both.";
  } else {
    // The noun follows in_both, not disagreements: 1 and 120 give "differs from yours in 1 of the
    // 120 companies in both".
    text += std::string("the supplied ") + merge::kSuppliedTable + " differs from yours in " +
            Count(disagreements) + " of the " + Count(in_both) +
            (in_both == 1 ? " company" : " companies") +
            " in both; its rows name the fields and give both values.";
  }
  return merge::SummaryLine(text);
}

std::string ReportNotCreatedSummary(const std::string& shown, int error) {
  return merge::SummaryLine("stopped before merging: " + Report(shown) + " could not be created (" +
                            std::strerror(error) +
                            "). Your database was not changed, and no new one was begun.");
}

std::string ReportNotCreatedBox(int error) {
  return std::string("The report could not be created|(") + std::strerror(error) +
         ")||Your database was not changed";
}

std::string ReportNotWrittenSummary(const std::string& shown, int error, bool removed) {
  // The clause on removal stands between the error and the full stop, so the sentence reads whole
  // with or without it.
  return merge::SummaryLine(
      "stopped: " + Report(shown) + " could not be written (" + std::strerror(error) + ")" +
      (removed ? ", and what was written of it was removed" : "") +
      ". Your database was not changed. " + merge::kNewTable + " and " + merge::kNewIndex +
      " may be incomplete; the next run removes them and starts again.");
}

std::string ReportNotWrittenBox(int error) {
  return std::string("The report could not be written|(") + std::strerror(error) +
         ")||Your database was not changed";
}

std::string ReportRemovedLine(const std::string& shown) {
  return merge::SummaryLine(Report(shown) +
                            " was not finished, so what was written of it was removed.");
}

}  // namespace jb::report
