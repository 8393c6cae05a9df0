#pragma once

#include <string_view>

namespace tool {

// The style sheet of the HTML report, inline: the page fetches nothing. Missing evidence is
// marked by a word and a sign as well as by colour.
inline constexpr std::string_view kHtmlStyle = R"(
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1b1b1b; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.5em 0 .5em; }
dl.totals { display: flex; gap: 2em; margin: .5em 0; }
dl.totals div { display: flex; flex-direction: column-reverse; }
dl.totals dt { color: #555; }
dl.totals dd { margin: 0; font-size: 1.6em; font-weight: 600; }
table { border-collapse: collapse; margin: .5em 0; }
caption { text-align: left; font-weight: 600; padding: .3em 0; }
th, td { border: 1px solid #ccc; padding: .25em .5em; text-align: left; vertical-align: top; }
thead th { background: #f0f0f0; }
td ul { margin: 0; padding: 0; list-style: none; }
td.missing { background: #fde8e8; color: #8a1010; font-weight: 600; }
td.covered, td.verified { background: #e6f4ea; color: #14532d; }
td.failed, td.unverified { background: #fde8e8; color: #8a1010; font-weight: 600; }
td.has { background: #f3faf5; }
td.none { color: #999; }
form { display: flex; flex-wrap: wrap; gap: .5em 1em; align-items: center; margin: .5em 0; }
a { color: #0b57d0; }
)";

// The script of the HTML report: its filters select by the rules of the command line's
// scope, a group and ids their union (all requirements when neither is given), then a type,
// a required stage, a state and a search text narrow it; and the page then shows what the
// command line would for that selection: the totals, the coverage by group and type, and the
// findings (those about a shown requirement, those about undeclared ids only while nothing
// narrows the whole project, and those about files always).
// With the requirement model (Manifest::uses_model) the page also filters by attribute and
// counts the coverage by level again: html_script() puts those parts between the pieces, and
// without the model the script is the pieces alone.
struct HtmlScriptPiece {
  std::string_view text;
  // Only in the page of a manifest that uses the requirement model.
  bool model_only = false;
};

inline constexpr HtmlScriptPiece kHtmlScript[] = {
    {R"(
(function () {
  var form = document.getElementById('filters');
  var all = function (selector) {
    return Array.prototype.slice.call(document.querySelectorAll(selector));
  };
  var rows = all('#matrix tbody tr');
  var findings = all('#findings tbody tr');
  var field = function (id) { return document.getElementById(id); };
  function show_total(id, value) {
    var node = field(id);
    if (node) {
      node.textContent = String(value);
    }
  }
  // Each coverage row counts the shown requirements it names, and is hidden with none.
  function recount(selector, member_of) {
    all(selector).forEach(function (line) {
      var requirements = 0;
      var covered = 0;
      rows.forEach(function (row) {
        if (!row.hidden && member_of(row, line)) {
          requirements += 1;
          covered += row.dataset.covered === 'yes' ? 1 : 0;
        }
      });
      var cells = line.querySelectorAll('td');
      cells[0].textContent = String(requirements);
      cells[1].textContent = String(covered);
      cells[2].textContent = Math.floor(covered * 100 / Math.max(requirements, 1)) + '%';
      line.hidden = requirements === 0;
    });
  }
)"},
    {R"(  // The requirement model's attributes of each row, read once.
  var attribute_filters = all('#filters select[data-attribute]');
  var attributes_of = new Map(rows.map(function (row) {
    return [row, JSON.parse(row.dataset.attributes || '{}')];
  }));
  // A row shows when it has every attribute value a filter chose.
  function has_attributes(row) {
    var set = attributes_of.get(row);
    return attribute_filters.every(function (select) {
      var name = select.dataset.attribute;
      return select.value === '' ||
        (Object.prototype.hasOwnProperty.call(set, name) && set[name] === select.value);
    });
  }
  // Each level's row counts the shown requirements of its level and type: all of them,
  // those covered on their own and those covered in depth.
  function recount_levels() {
    all('#levels tbody tr').forEach(function (line) {
      var counts = [0, 0, 0];
      rows.forEach(function (row) {
        var data = row.dataset;
        // An obsolete requirement is listed, never counted.
        if (!row.hidden && data.state !== 'obsolete' && data.level === line.dataset.level &&
            data.type === line.dataset.type) {
          counts[0] += 1;
          counts[1] += data.covered === 'yes' ? 1 : 0;
          counts[2] += data.deepCovered === 'yes' ? 1 : 0;
        }
      });
      var cells = line.querySelectorAll('td');
      // After the cell of the type.
      counts.forEach(function (count, i) { cells[i + 1].textContent = String(count); });
      line.hidden = counts[0] === 0;
    });
  }
)", true},
    {R"(  function apply() {
    var text = field('filter-text').value.trim().toLowerCase();
    var ids = field('filter-ids').value.split(',').map(function (id) { return id.trim(); })
      .filter(function (id) { return id !== ''; });
    var group = field('filter-group').value;
    var type = field('filter-type').value;
    var stage = field('filter-stage').value;
    var state = field('filter-state').value;
    var shown = 0;
    var covered = 0;
    var shown_ids = {};
    rows.forEach(function (row) {
      var data = row.dataset;
      var inGroup = group !== '' && data.groups.split('\n').indexOf(group) >= 0;
      var inIds = ids.indexOf(data.id) >= 0;
      var selected = (group === '' && ids.length === 0) || inGroup || inIds;
      var show = selected && (type === '' || data.type === type) &&
        (stage === '' || data.stages.split(' ').indexOf(stage) >= 0) &&
        (state === '' || data.state === state) &&
        (text === '' || row.textContent.toLowerCase().indexOf(text) >= 0);
)"},
    {R"(      show = show && has_attributes(row);
)", true},
    {R"(      row.hidden = !show;
      shown += show ? 1 : 0;
      covered += show && data.covered === 'yes' ? 1 : 0;
      if (show) {
        shown_ids[data.id] = true;
      }
    });
    var whole = group === '' && ids.length === 0 && type === '';
    var found = 0;
    findings.forEach(function (line) {
      var data = line.dataset;
      var show = data.requirement !== undefined ? shown_ids[data.requirement] === true
        : data.wholeProject !== undefined ? whole : true;
      line.hidden = !show;
      found += show ? 1 : 0;
    });
    var none = field('no-findings');
    if (none) {
      none.hidden = found > 0;
    }
    show_total('total-requirements', shown);
    show_total('total-covered', covered);
    show_total('total-findings', found);
    recount('#coverage tr[data-group]', function (row, line) {
      return row.dataset.groups.split('\n').indexOf(line.dataset.group) >= 0;
    });
    recount('#coverage tr[data-type]', function (row, line) {
      return row.dataset.type === line.dataset.type;
    });
)"},
    {R"(    recount_levels();
)", true},
    {R"(    field('shown-count').textContent = shown + ' of ' + rows.length + ' shown';
  }
  form.hidden = false;
  form.addEventListener('input', apply);
  form.addEventListener('submit', function (event) { event.preventDefault(); });
  apply();
})();
)"},
};

// The style of what the requirement model adds to the page: a statement keeps its line ends,
// the tree of requirements is indented by level.
inline constexpr std::string_view kHtmlModelStyle = R"(
td.statement { white-space: pre-line; max-width: 40em; }
td.attributes ul li, ul.tree li { list-style: none; }
ul.tree { padding-left: 0; }
ul.tree ul { padding-left: 1.5em; border-left: 1px solid #ccc; }
ul.tree .state { font-weight: 600; }
ul.tree .missing, ul.tree .failed, ul.tree .unverified { color: #8a1010; }
ul.tree .covered, ul.tree .verified { color: #14532d; }
)";

}  // namespace tool
