/*
 * Compares the stamps on tags, refines entries and `reviewed` fields with the current fingerprints
 * of the requirements they name, and turns mismatches into suspect links and findings.
 * add_review_findings drives it: it fills trace.review, lets LinkJudge go over the refines entries
 * and then the tags, adds unreviewed requirements where the manifest asks for them, and sorts the
 * suspect links. Suspect links are recorded for the whole project, while findings are limited to
 * the scope in trace.requirements. The message builders and message_across_runs share a wording
 * that has to change together.
 */
#include "tool/trace/review_links.h"

#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/manifest/fingerprint.h"

namespace tool {

namespace {

// What the tool can tell of an old stamp: the fields that changed are kept for no version.
constexpr std::string_view kChangeUnknown = "the fields that changed are not known";

bool any_tag_stamped(const ScanResult& scan) {
  return std::any_of(scan.files.begin(), scan.files.end(), [](const FileScan& file) {
    return std::any_of(file.tags.begin(), file.tags.end(),
                       [](const Tag& tag) { return tag.stamp.has_value(); });
  });
}

// Gives one entry per requirement in manifest order, in scope or not, so a position in
// Manifest::requirements is also an index into the result.
std::vector<RequirementReview> requirement_reviews(const Manifest& manifest,
                                                   const ProjectFingerprints& fingerprints) {
  std::vector<RequirementReview> reviews;
  reviews.reserve(manifest.requirements.size());
  for (std::size_t i = 0; i < manifest.requirements.size(); ++i) {
    const Requirement& requirement = manifest.requirements[i];
    RequirementReview review{fingerprints.current(i).full(), fingerprints.stamp(i), std::nullopt,
                             false};
    // Without a `reviewed` field reviewed_current stays false, so a requirement never reviewed is
    // treated like one whose review is out of date.
    if (requirement.reviewed) {
      review.reviewed = requirement.reviewed->stamp;
      review.reviewed_current = stamp_matches(requirement.reviewed->stamp, fingerprints.known(i));
    }
    reviews.push_back(std::move(review));
  }
  return reviews;
}

// What the stamps say, gathered in one pass over the tags and the refines entries.
class LinkJudge {
 public:
  LinkJudge(const Manifest& manifest, const ProjectFingerprints& fingerprints,
            const FingerprintHistory* history, const Trace& trace, TraceReview& review,
            std::vector<Finding>& findings)
      : manifest_(manifest),
        fingerprints_(fingerprints),
        history_(history),
        review_(review),
        findings_(findings) {
    // The set holds views of the requirements' ids, so the requirements must outlive the judge. An
    // empty scope leaves it empty: suspect links are still recorded, but no finding is made.
    for (const RequirementTrace& requirement : trace.requirements) {
      in_scope_.insert(requirement.requirement->id);
    }
  }

  void judge_tag(const FileScan& file, const Tag& tag) {
    const auto verdict = tag_stamp_verdict(manifest_, fingerprints_, tag);
    if (!verdict) {
      return;
    }
    const bool judged = in_scope_.contains(tag.id);
    // A tag without a stamp names no version to compare, so it can lead to a finding but is not
    // added to the suspect links.
    if (verdict->code == FindingCode::kUnstampedLink) {
      if (judged) {
        findings_.push_back({FindingCode::kUnstampedLink, tag.id, tag.stage, file.path, tag.line,
                             tag.column,
                             unstamped_tag_message(manifest_.stages.name(tag.stage), tag.id)});
      }
      return;
    }
    // The lookup needs no check: a verdict is given only for a tag whose id is declared.
    const std::size_t target = manifest_.requirement_positions.find(tag.id)->second;
    review_.suspect.push_back(
        {target, std::nullopt, tag.stage, file.path, tag.line, tag.column, *tag.stamp});
    // The suspect link is already recorded above; only the finding depends on the scope. The stamp
    // is present here, since kSuspectLink is given only to a tag that has one.
    if (judged) {
      findings_.push_back({FindingCode::kSuspectLink, tag.id, tag.stage, file.path, tag.line,
                           tag.column,
                           suspect_tag_message(manifest_.stages.name(tag.stage), tag.id, *tag.stamp,
                                               verdict->current, change(target, *tag.stamp))});
    }
  }

  // Judges the links from one requirement up to its parents. Relies on each refines entry naming a
  // declared requirement, as the position is used without a check.
  void judge_parents(std::size_t child) {
    const Requirement& requirement = manifest_.requirements[child];
    for (const ParentLink& link : requirement.refines) {
      const std::size_t target = manifest_.requirement_positions.find(link.id)->second;
      const bool obsolete = requirement.obsolete() || manifest_.requirements[target].obsolete();
      // One end in scope is enough. If SW-1 refines SYS-1, a scope of just SW-1 or just SYS-1
      // reports the link; an obsolete requirement at either end silences it.
      const bool judged =
          !obsolete && (in_scope_.contains(link.id) || in_scope_.contains(requirement.id));
      if (!link.stamp) {
        if (judged && manifest_.review.stamps_required) {
          findings_.push_back({FindingCode::kUnstampedLink, link.id, std::nullopt,
                               std::string(requirement.declared_in()), link.line, link.column,
                               unstamped_parent_message(requirement.id, link.id)});
        }
        continue;
      }
      // An obsolete end keeps the link out of the suspect list altogether, whereas a link that is
      // merely out of scope is still recorded.
      if (obsolete || stamp_matches(*link.stamp, fingerprints_.known(target))) {
        continue;
      }
      // A set child and an empty stage mark this as a refines entry; judge_tag records the
      // reverse.
      review_.suspect.push_back({target, child, std::nullopt,
                                 std::string(requirement.declared_in()), link.line, link.column,
                                 *link.stamp});
      if (judged) {
        findings_.push_back(
            {FindingCode::kSuspectLink, link.id, std::nullopt,
             std::string(requirement.declared_in()), link.line, link.column,
             suspect_parent_message(requirement.id, link.id, *link.stamp,
                                    fingerprints_.stamp(target), change(target, *link.stamp))});
      }
    }
  }

 private:
  std::string change(std::size_t target, const std::string& stamp) const {
    // Without a history the answer does not depend on the fields, so they are not gathered.
    if (history_ == nullptr) {
      return std::string(kChangeUnknown);
    }
    return change_since(history_, stamp,
                        fingerprint_fields(manifest_, manifest_.requirements[target]));
  }

  const Manifest& manifest_;
  const ProjectFingerprints& fingerprints_;
  const FingerprintHistory* history_;
  TraceReview& review_;
  std::vector<Finding>& findings_;
  std::unordered_set<std::string_view> in_scope_;
};

// Must run after trace.review is filled, because it reads the reviews by manifest position. Only
// requirements in scope are looked at.
void add_unreviewed(const Manifest& manifest, const Trace& trace, std::vector<Finding>& findings) {
  for (const RequirementTrace& traced : trace.requirements) {
    const Requirement& requirement = *traced.requirement;
    const std::size_t position = manifest.requirement_positions.find(requirement.id)->second;
    const RequirementReview& review = trace.review->requirements[position];
    if (!review.reviewed_current && !requirement.obsolete()) {
      findings.push_back({FindingCode::kUnreviewed, requirement.id, std::nullopt,
                          std::string(requirement.declared_in()), requirement.line,
                          id_column(requirement), unreviewed_message(requirement.id, review)});
    }
  }
}

}  // namespace

// An undeclared or obsolete target gives no verdict, and neither does a matching stamp. A missing
// stamp counts only when stamps are required, but a stamp that is present is checked whatever that
// setting says.
std::optional<TagStampVerdict> tag_stamp_verdict(const Manifest& manifest,
                                                 const ProjectFingerprints& fingerprints,
                                                 const Tag& tag) {
  const auto position = manifest.requirement_positions.find(tag.id);
  if (position == manifest.requirement_positions.end() ||
      manifest.requirements[position->second].obsolete()) {
    return std::nullopt;
  }
  const std::string& current = fingerprints.stamp(position->second);
  if (!tag.stamp) {
    return manifest.review.stamps_required
               ? std::optional<TagStampVerdict>({FindingCode::kUnstampedLink, current})
               : std::nullopt;
  }
  if (stamp_matches(*tag.stamp, fingerprints.known(position->second))) {
    return std::nullopt;
  }
  return TagStampVerdict{FindingCode::kSuspectLink, current};
}

// Both stamps stay in the result, so a finding counts as a different one once the requirement
// changes again. Only the part that depends on the history is cut.
std::string message_across_runs(const Finding& finding) {
  if (finding.code != FindingCode::kSuspectLink) {
    return finding.message;
  }
  // "... (now 77b0e1; text changed): ..." loses "; text changed".
  const auto now = finding.message.find(" (now ");
  // Each search starts at the previous hit and passes npos on, so a message that lacks one of the
  // three marks is returned whole.
  const auto change = now == std::string::npos ? now : finding.message.find("; ", now);
  const auto close = change == std::string::npos ? change : finding.message.find("): ", change);
  if (close == std::string::npos) {
    return finding.message;
  }
  return finding.message.substr(0, change) + finding.message.substr(close);
}

std::string change_since(const FingerprintHistory* history, std::string_view stamp,
                         const FingerprintFields& now) {
  // No history, a stamp the history does not know and a comparison that finds no changed field all
  // give the same "not known" wording.
  const FingerprintFields* before = history == nullptr ? nullptr : history->fields_of(stamp);
  if (before == nullptr) {
    return std::string(kChangeUnknown);
  }
  const std::vector<std::string> names = changed_fields(*before, now);
  if (names.empty()) {
    return std::string(kChangeUnknown);
  }
  // The separator carries " changed" for all names but the last, which gets it from the format:
  // "text" and "asil" give "text changed, asil changed".
  return fmt::format("{} changed", fmt::join(names, " changed, "));
}

// message_across_runs finds the part to cut by " (now ", "; " and "): ". Keep these marks, in this
// order, here and in suspect_parent_message.
std::string suspect_tag_message(std::string_view stage, std::string_view id, std::string_view stamp,
                                std::string_view current, std::string_view change) {
  return fmt::format(
      "tag [{}->{}@{}] was checked against another version of \"{}\" (now {}; "
      "{}): check it against the requirement and run quillmark review {}",
      stage, id, stamp, id, current, change, id);
}

std::string suspect_parent_message(std::string_view child, std::string_view parent,
                                   std::string_view stamp, std::string_view current,
                                   std::string_view change) {
  // The stamp is a fingerprint of the parent, so the command at the end names the parent, although
  // the child is what has to be checked.
  return fmt::format(
      "\"{}\" refines \"{}@{}\", another version of \"{}\" (now {}; {}): check "
      "\"{}\" against it and run quillmark review {}",
      child, parent, stamp, parent, current, change, child, parent);
}

std::string unstamped_tag_message(std::string_view stage, std::string_view id) {
  return fmt::format(
      "tag [{}->{}] carries no stamp, which [review] requires: check it against "
      "the requirement and run quillmark review {}",
      stage, id, id);
}

// The text names the parent first and the child second, the reverse of the parameters.
std::string unstamped_parent_message(std::string_view child, std::string_view parent) {
  return fmt::format(
      "refines entry \"{}\" of \"{}\" carries no stamp, which [review] requires: "
      "check \"{}\" against it and run quillmark review {}",
      parent, child, child, parent);
}

std::string unreviewed_message(std::string_view id, const RequirementReview& review) {
  // Shows the stamp of the last review beside the current one, so a reader can tell an outdated
  // review from none at all.
  const std::string reviewed =
      review.reviewed ? fmt::format("reviewed at {}", *review.reviewed) : "never reviewed";
  return fmt::format(
      "requirement \"{}\" is not reviewed at its current version {} ({}): review "
      "its statement and run quillmark review {}",
      id, review.stamp, reviewed, id);
}

void add_review_findings(const Manifest& manifest, const ScanResult& scan,
                         const FingerprintHistory* history, Trace& trace,
                         std::vector<Finding>& findings) {
  // A single stamped tag turns this on, even when the manifest itself has nothing on reviews. A
  // manifest that only uses the model still gets its fingerprints in trace.review, with in_use
  // false.
  const bool in_use = manifest.uses_review || any_tag_stamped(scan);
  if (!manifest.uses_model && !in_use) {
    return;
  }
  const ProjectFingerprints fingerprints(manifest);
  // Has to be in place before the judge is built: LinkJudge keeps a reference to this object and
  // appends to its suspect list, so trace.review must not be replaced while judging.
  trace.review =
      TraceReview{requirement_reviews(manifest, fingerprints),
                  {manifest.requirement_positions.begin(), manifest.requirement_positions.end()},
                  {},
                  in_use};
  LinkJudge judge(manifest, fingerprints, history, trace, *trace.review, findings);
  // Goes over the whole manifest, not the scope, since the suspect list covers the project.
  for (std::size_t child = 0; child < manifest.requirements.size(); ++child) {
    judge.judge_parents(child);
  }
  for (const FileScan& file : scan.files) {
    for (const Tag& tag : file.tags) {
      judge.judge_tag(file, tag);
    }
  }
  if (manifest.review.reviews_required) {
    add_unreviewed(manifest, trace, findings);
  }
  // Links on the same line keep the order in which they were judged. Only the suspect list is
  // sorted; the findings stay in the order they were added.
  std::stable_sort(trace.review->suspect.begin(), trace.review->suspect.end(),
                   [](const SuspectLink& a, const SuspectLink& b) {
                     return std::tie(a.path, a.line) < std::tie(b.path, b.line);
                   });
}

}  // namespace tool
