// Fifty commits of random edits to statements, parents and tags, with reviews among them:
// after each commit the suspect links the tool reports are those of a model that knows only
// which version of its requirement each link was stamped at, and after each review the
// files hold, byte for byte, what the model writes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

constexpr std::size_t kCommits = 50;
constexpr std::size_t kFiles = 4;
const std::vector<std::string> kParents = {"SYS-1", "SYS-2", "SYS-3"};
const std::vector<std::string> kChildren = {"SW-1", "SW-2", "SW-3", "SW-4"};

// A link as the model knows it: what it names and the version of that it was stamped at.
struct Link {
  std::string target;
  // Empty for a link written without a stamp. The model never counts such a link as suspect,
  // whatever happens to its target.
  std::optional<int> stamped_at;
};

struct ModelRequirement {
  std::string id;
  // Raised by edits and never lowered. It is written into the requirement's text, so a new version
  // always changes the manifest.
  int version = 1;
  std::vector<Link> refines;
  // Once set, this adds a "reviewed" line to the requirement's block, which also moves the lines
  // of all later blocks; model_suspects() has to count it.
  std::optional<int> reviewed_at;
};

class ReviewHistory : public testing::Test {
 protected:
  // No link starts with a stamp, because stamps_ is still empty and stamp_text() could not look
  // one up. Parents refine nothing, each child refines one random parent, and each child gets one
  // tag in a random file.
  void SetUp() override {
    git({"init", "-q", "."});
    for (const auto& id : kParents) {
      requirements_.push_back({id, 1, {}, std::nullopt});
    }
    for (const auto& id : kChildren) {
      requirements_.push_back({id, 1, {{pick(kParents), std::nullopt}}, std::nullopt});
    }
    files_.resize(kFiles);
    for (const auto& id : kChildren) {
      files_[pick_index(kFiles)].push_back({id, std::nullopt});
    }
  }

  // The identity is passed on the command line so that commits do not depend on the machine's git
  // configuration. A failed ASSERT here ends only this helper, not the test that called it.
  void git(std::vector<std::string> arguments) const {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, project_.path());
    ASSERT_EQ(0, output.exit_code) << output.err;
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // The size must be above zero: with 0, size - 1 wraps round to the largest value and the index
  // is out of range. Case 3 of edit() checks for an empty list for this reason.
  std::size_t pick_index(std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random_);
  }

  const std::string& pick(const std::vector<std::string>& names) {
    return names[pick_index(names.size())];
  }

  // The search result is dereferenced unchecked, so the id must be one from kParents or kChildren.
  // The reference stays valid because requirements_ does not grow after SetUp().
  ModelRequirement& requirement(const std::string& id) {
    return *std::find_if(requirements_.begin(), requirements_.end(),
                         [&](const ModelRequirement& r) { return r.id == id; });
  }

  // "@3f2a9c" for a link stamped at a version, nothing for one without a stamp.
  std::string stamp_text(const Link& link) const {
    // at() throws for a version whose stamp has not been learned. Edits and reviews only stamp at
    // a target's current version, which the check after the previous commit has already recorded.
    return link.stamped_at ? "@" + stamps_.at({link.target, *link.stamped_at}) : "";
  }

  // The tool's own rewriting must reproduce this layout to the byte, and model_suspects() counts
  // its lines. A line added or moved here needs the same change there.
  std::string manifest_text() const {
    std::string text;
    for (const ModelRequirement& r : requirements_) {
      text += fmt::format("[[requirements]]\nid = \"{}\"\n", r.id);
      if (r.reviewed_at) {
        text += fmt::format("reviewed = \"{}\"\n", stamps_.at({r.id, *r.reviewed_at}));
      }
      text += fmt::format("text = \"{} as of version {}\"\n", r.id, r.version);
      if (!r.refines.empty()) {
        std::vector<std::string> entries;
        for (const Link& link : r.refines) {
          entries.push_back(fmt::format("\"{}{}\"", link.target, stamp_text(link)));
        }
        text += fmt::format("refines = [{}]\n", fmt::join(entries, ", "));
      }
      text += "required_stages = []\n\n";
    }
    return text;
  }

  std::string file_text(std::size_t file) const {
    std::string text = fmt::format("int f{}(void);\n", file);
    for (const Link& tag : files_[file]) {
      text += fmt::format("// [impl->{}{}]\n", tag.target, stamp_text(tag));
    }
    return text;
  }

  static std::string file_path(std::size_t file) { return fmt::format("src/f{}.c", file); }

  void write_all() const {
    project_.write("quillmark.toml", manifest_text());
    for (std::size_t file = 0; file < kFiles; ++file) {
      project_.write(file_path(file), file_text(file));
    }
  }

  std::string read(const std::string& path) const {
    std::ifstream in(project_.path() / path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The suspect links by the model, as "path:line", sorted.
  std::vector<std::string> model_suspects() const {
    std::vector<std::string> places;
    const auto changed = [&](const Link& link) {
      return link.stamped_at && *link.stamped_at != requirement_version(link.target);
    };
    std::size_t line = 1;
    for (const ModelRequirement& r : requirements_) {
      line += r.reviewed_at ? 4U : 3U;
      if (!r.refines.empty()) {
        for (const Link& link : r.refines) {
          if (changed(link)) {
            // All links of a requirement share one line, so two suspect ones give the same place
            // twice. Duplicates are kept, which makes the comparison cover the number of findings
            // too.
            places.push_back(fmt::format("quillmark.toml:{}", line));
          }
        }
        ++line;
      }
      line += 2;
    }
    for (std::size_t file = 0; file < kFiles; ++file) {
      for (std::size_t i = 0; i < files_[file].size(); ++i) {
        if (changed(files_[file][i])) {
          places.push_back(fmt::format("{}:{}", file_path(file), i + 2));
        }
      }
    }
    // The order is that of text, with "src/f0.c:10" before "src/f0.c:2". checked_suspects() sorts
    // the same way, and only that agreement matters.
    std::sort(places.begin(), places.end());
    return places;
  }

  int requirement_version(const std::string& id) const {
    return std::find_if(requirements_.begin(), requirements_.end(),
                        [&](const ModelRequirement& r) { return r.id == id; })
        ->version;
  }

  // Runs the check: learns the stamp of each current version, and returns the suspect links
  // it reports, as "path:line", sorted.
  std::vector<std::string> checked_suspects() {
    const auto output = run({"check", "--json"});
    const nlohmann::json report = nlohmann::json::parse(output.out);
    for (const auto& entry : report.at("requirements")) {
      const std::string id = entry.at("id");
      // Entries of older versions stay in the map, since links stamped at them are still written
      // with the old stamp.
      stamps_[{id, requirement_version(id)}] = entry.at("stamp");
    }
    std::vector<std::string> places;
    for (const auto& finding : report.at("findings")) {
      if (finding.at("code") == "suspect_link") {
        places.push_back(fmt::format("{}:{}", finding.at("path").get<std::string>(),
                                     finding.at("line").get<std::size_t>()));
      }
    }
    std::sort(places.begin(), places.end());
    return places;
  }

  // One random edit of the model; reviews are run by the tool and checked against it.
  void edit(std::size_t commit) {
    switch (pick_index(5)) {
      case 0: {
        // Even commits change a parent and odd ones a child. Links stamped at the former version
        // become suspect in the model from here on.
        ++requirement(pick(commit % 2 == 0 ? kParents : kChildren)).version;
        write_all();
        break;
      }
      case 1: {
        ModelRequirement& child = requirement(pick(kChildren));
        const std::string& parent = pick(kParents);
        const auto listed = std::find_if(child.refines.begin(), child.refines.end(),
                                         [&](const Link& link) { return link.target == parent; });
        // Toggles the link: a parent already listed is removed, another is added, with a stamp at
        // its current version half of the time. Either way the child counts as changed, so its
        // version rises and stamped tags naming it become suspect.
        if (listed != child.refines.end()) {
          child.refines.erase(listed);
        } else {
          child.refines.push_back({parent, pick_index(2) == 0
                                               ? std::optional(requirement_version(parent))
                                               : std::nullopt});
        }
        ++child.version;
        write_all();
        break;
      }
      case 2: {
        const std::string& target = pick(pick_index(2) == 0 ? kParents : kChildren);
        // Nothing stops a file from holding several tags for one target, stamped at different
        // versions or not at all.
        files_[pick_index(kFiles)].push_back(
            {target,
             pick_index(2) == 0 ? std::optional(requirement_version(target)) : std::nullopt});
        write_all();
        break;
      }
      case 3: {
        auto& tags = files_[pick_index(kFiles)];
        // With an empty list the edit changes nothing, and the commit that follows may have no
        // content.
        if (!tags.empty()) {
          tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(pick_index(tags.size())));
        }
        write_all();
        break;
      }
      default:
        // There is no write_all() here: the tool must change the files itself, and writing the
        // model first would hide what it did.
        review(pick(pick_index(2) == 0 ? kParents : kChildren));
        break;
    }
  }

  void review(const std::string& id) {
    const auto output = run({"review", id, "-y"});
    ASSERT_EQ(0, output.exit_code) << output.err;
    const int version = requirement_version(id);
    // The version does not rise, since a review leaves the requirement's text alone. The model
    // stamps every link to the id, including those that had no stamp before.
    requirement(id).reviewed_at = version;
    for (ModelRequirement& r : requirements_) {
      for (Link& link : r.refines) {
        if (link.target == id) {
          link.stamped_at = version;
        }
      }
    }
    for (auto& tags : files_) {
      for (Link& tag : tags) {
        if (tag.target == id) {
          tag.stamped_at = version;
        }
      }
    }
    // All files are compared, not just those with a link to the id, so a change to an unrelated
    // line fails as well.
    EXPECT_EQ(manifest_text(), read("quillmark.toml")) << output.out;
    for (std::size_t file = 0; file < kFiles; ++file) {
      EXPECT_EQ(file_text(file), read(file_path(file))) << output.out;
    }
  }

  tool_test::ScratchDir project_;
  std::mt19937 random_{20270104};
  std::vector<ModelRequirement> requirements_;
  std::vector<std::vector<Link>> files_;
  // The short stamp the check gave each version of each requirement.
  std::map<std::pair<std::string, int>, std::string> stamps_;
};

TEST_F(ReviewHistory, SuspectLinksFollowTheVersionsEachLinkWasStampedAt) {
  write_all();
  git({"add", "-A"});
  git({"commit", "-q", "-m", "start"});
  // This first check also has to run before any edit, because it records the stamps of version 1
  // that the first stamped link may need.
  ASSERT_EQ(model_suspects(), checked_suspects());
  std::size_t suspect_commits = 0;
  for (std::size_t commit = 1; commit <= kCommits; ++commit) {
    SCOPED_TRACE(fmt::format("commit {}", commit));
    edit(commit);
    git({"add", "-A"});
    // Removing a tag from an empty file, or reviewing what is already reviewed, can leave the tree
    // as it was. Without --allow-empty git would refuse such a commit and fail the test.
    git({"commit", "-q", "--allow-empty", "-m", fmt::format("edit {}", commit)});
    const auto expected = model_suspects();
    ASSERT_EQ(expected, checked_suspects()) << manifest_text();
    suspect_commits += expected.empty() ? 0U : 1U;
  }
  // The history is worth its time only if links do turn suspect along the way.
  EXPECT_GT(suspect_commits, kCommits / 4);
}

}  // namespace
