#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/cache/fingerprint_history.h"
#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// Fills trace.review (with the requirement model or once anything carries a stamp) and adds
// to `findings` what the stamps and [review] say of the requirements in scope:
// suspect_link for a tag or refines entry whose stamp is not its requirement's current
// fingerprint (in scope when the requirement it names is, or, for a refines entry, the
// requirement whose entry it is: a changed parent makes its children's links suspect, and
// nothing a child does clears its parent's review); unstamped_link for a link without a
// stamp when [review] stamps = "required"; unreviewed when [review] requirements =
// "required" and a requirement's `reviewed` is not its current fingerprint. Obsolete
// requirements are never judged. Expects trace.requirements to be the scope.
// With a history of earlier runs, a suspect link names the fields that changed since the
// version its stamp names, where the history knows that version.
void add_review_findings(const Manifest& manifest, const ScanResult& scan,
                         const FingerprintHistory* history, Trace& trace,
                         std::vector<Finding>& findings);

// What changed since the version `stamp` names, as a suspect link says it: "text changed,
// asil changed", or that it is not known.
std::string change_since(const FingerprintHistory* history, std::string_view stamp,
                         const FingerprintFields& now);

// What the stamp of a tag naming a declared, not obsolete requirement says: kSuspectLink for
// a stamp that is not its current fingerprint, kUnstampedLink for none where [review]
// requires one; with the requirement's current short fingerprint, the stamp to write.
struct TagStampVerdict {
  FindingCode code;
  std::string current;
};

std::optional<TagStampVerdict> tag_stamp_verdict(const Manifest& manifest,
                                                 const ProjectFingerprints& fingerprints,
                                                 const Tag& tag);

// A finding's message without what a suspect link says changed, which depends on the cache
// a run had: what a finding is known by across runs (--baseline).
std::string message_across_runs(const Finding& finding);

// The findings' words: "tag [impl->REQ-A@3f2a9c] was checked against another version of
// "REQ-A" (now 77b0e1; ...)" and the way out,
std::string suspect_tag_message(std::string_view stage, std::string_view id, std::string_view stamp,
                                std::string_view current, std::string_view change);
// "SW-1" refines "SYS-1@3f2a9c", checked against another version of "SYS-1" ...,
std::string suspect_parent_message(std::string_view child, std::string_view parent,
                                   std::string_view stamp, std::string_view current,
                                   std::string_view change);
// "tag [impl->REQ-A] carries no stamp ...", "refines entry "SYS-1" of "SW-1" carries ...",
std::string unstamped_tag_message(std::string_view stage, std::string_view id);
std::string unstamped_parent_message(std::string_view child, std::string_view parent);
// and "requirement "REQ-A" is not reviewed at its current version 77b0e1 ...".
std::string unreviewed_message(std::string_view id, const RequirementReview& review);

}  // namespace tool
