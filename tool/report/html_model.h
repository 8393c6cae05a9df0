#pragma once

#include <ostream>
#include <string>

#include "tool/report/report.h"

namespace tool {

// What the requirement model (Manifest::uses_model) adds to the HTML page; the page of a
// manifest without it holds none of it.

// The data of a requirement's row that the page's script reads: its level, its state in
// depth, whether it is covered in depth and its attributes (as a JSON object), each as
// ` data-NAME="VALUE"`.
std::string model_row_data(const Report& report, const Requirement& requirement);

// The cells of a requirement's row after its title: its statement and its attributes.
std::string model_row_cells(const Requirement& requirement);

// The cell of a requirement's state in depth, by word and sign.
std::string deep_state_cell(const Report& report, const Requirement& requirement);

// The filters' choice of values for each declared attribute that a requirement in scope
// sets: the declared values in their order, or for free text those set, sorted.
void write_attribute_filters(std::ostream& out, const Report& report);

// The section of the hierarchy: the coverage of each level by type, on its own and in depth,
// and the tree of the requirements in scope, each with its own state and its state in depth.
void write_hierarchy(std::ostream& out, const Report& report);

}  // namespace tool
