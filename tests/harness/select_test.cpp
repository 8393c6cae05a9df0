/*
 * Runs a fixed registry of five cases through select_cases under different rules and compares the
 * result as one line of text. names_of turns a Selection into that line, with the names in their
 * selected order followed by the number filtered out, so a wrong name, order or count fails the
 * same comparison.
 */
#include "harness/select.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace harness {
namespace {

void nothing() {}

// Out of order on purpose: the selection sorts.
constexpr Case kRegistry[] = {
    {"tla_tags_are_scanned", nothing},
    {"group_referencing_undeclared_id_is_manifest_error", nothing},
    {"unknown_extension_family_is_manifest_error", nothing},
    {"excluded_paths_are_not_scanned", nothing},
    {"unknown_group_or_id_is_operational_error", nothing},
};

std::string names_of(const Selection& selection) {
  std::vector<std::string_view> names;
  for (const Case& entry : selection.cases) {
    names.push_back(entry.name);
  }
  // With no case selected the join is empty, which is why such rows expect a text that starts with
  // a space.
  return fmt::format("{} / {} filtered out", fmt::join(names, " "), selection.filtered_out);
}

TEST(Select, FiltersSkipTextsAndOrder) {
  struct Row {
    SelectionRules rules;
    std::string selected;
  };

  // A filter matches any part of a name, and with `exact` the whole name; several filters select a
  // case when one of them matches, and a skip wins over a filter. `manifest_error` is in two of
  // the five names, so 3 are filtered out. Upper and lower case differ, so `TLA` finds nothing. No
  // case here is ignored: with only_ignored and the filter `tla`, 4 are filtered out, and the one
  // that matches is dropped without being counted.
  const Row kRows[] = {
      {{},
       "excluded_paths_are_not_scanned group_referencing_undeclared_id_is_manifest_error "
       "tla_tags_are_scanned unknown_extension_family_is_manifest_error "
       "unknown_group_or_id_is_operational_error / 0 filtered out"},
      {{.filters = {"manifest_error"}},
       "group_referencing_undeclared_id_is_manifest_error "
       "unknown_extension_family_is_manifest_error / 3 filtered out"},
      {{.filters = {"tla", "excluded"}},
       "excluded_paths_are_not_scanned tla_tags_are_scanned / 3 filtered out"},
      {{.filters = {"tla_tags_are_scanned"}, .exact = true},
       "tla_tags_are_scanned / 4 filtered out"},
      {{.filters = {"tla"}, .exact = true}, " / 5 filtered out"},
      {{.filters = {"TLA"}}, " / 5 filtered out"},
      {{.filters = {"nothing matches"}}, " / 5 filtered out"},
      {{.skip = {"unknown"}},
       "excluded_paths_are_not_scanned group_referencing_undeclared_id_is_manifest_error "
       "tla_tags_are_scanned / 2 filtered out"},
      {{.skip = {"unknown", "tla"}},
       "excluded_paths_are_not_scanned group_referencing_undeclared_id_is_manifest_error / 3 "
       "filtered out"},
      {{.skip = {"unknown"}, .exact = true},
       "excluded_paths_are_not_scanned group_referencing_undeclared_id_is_manifest_error "
       "tla_tags_are_scanned unknown_extension_family_is_manifest_error "
       "unknown_group_or_id_is_operational_error / 0 filtered out"},
      {{.filters = {"manifest_error"}, .skip = {"unknown"}},
       "group_referencing_undeclared_id_is_manifest_error / 4 filtered out"},
      {{.filters = {"is"}, .skip = {"is"}}, " / 5 filtered out"},
      {{.only_ignored = true}, " / 0 filtered out"},
      {{.filters = {"tla"}, .only_ignored = true}, " / 4 filtered out"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(fmt::format("filters {} skip {} exact {}", fmt::join(row.rules.filters, ","),
                             fmt::join(row.rules.skip, ","), row.rules.exact));
    EXPECT_EQ(row.selected, names_of(select_cases(kRegistry, row.rules)));
  }
}

}  // namespace
}  // namespace harness
