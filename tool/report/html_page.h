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
td.covered { background: #e6f4ea; color: #14532d; }
td.has { background: #f3faf5; }
td.none { color: #999; }
form { display: flex; flex-wrap: wrap; gap: .5em 1em; align-items: center; margin: .5em 0; }
a { color: #0b57d0; }
)";

// The script of the HTML report: it only filters the matrix, by the rules of the command
// line's scope: a group and ids select their union (all requirements when neither is
// given), then a type, a required stage, a state and a search text narrow it.
inline constexpr std::string_view kHtmlScript = R"(
(function () {
  var form = document.getElementById('filters');
  var rows = Array.prototype.slice.call(document.querySelectorAll('#matrix tbody tr'));
  var field = function (id) { return document.getElementById(id); };
  function apply() {
    var text = field('filter-text').value.trim().toLowerCase();
    var ids = field('filter-ids').value.split(',').map(function (id) { return id.trim(); })
      .filter(function (id) { return id !== ''; });
    var group = field('filter-group').value;
    var type = field('filter-type').value;
    var stage = field('filter-stage').value;
    var state = field('filter-state').value;
    var shown = 0;
    rows.forEach(function (row) {
      var data = row.dataset;
      var inGroup = group !== '' && data.groups.split('\n').indexOf(group) >= 0;
      var inIds = ids.indexOf(data.id) >= 0;
      var selected = (group === '' && ids.length === 0) || inGroup || inIds;
      var show = selected && (type === '' || data.type === type) &&
        (stage === '' || data.stages.split(' ').indexOf(stage) >= 0) &&
        (state === '' || data.state === state) &&
        (text === '' || row.textContent.toLowerCase().indexOf(text) >= 0);
      row.hidden = !show;
      shown += show ? 1 : 0;
    });
    field('shown-count').textContent = shown + ' of ' + rows.length + ' shown';
  }
  form.hidden = false;
  form.addEventListener('input', apply);
  form.addEventListener('submit', function (event) { event.preventDefault(); });
  apply();
})();
)";

}  // namespace tool
