// The content limits table of docs/content.md against the field tables: every number a level
// designer can write has a range of its own, and the table gives exactly that range.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "app/game_types.h"
#include "platform/engine_types.h"
#include "platform/scene/fields.h"

namespace {

// Ranges are compared as text, so the docs must write numbers as %.10g does: 0.5 and 100 match,
// 100.0 does not.
std::string FormatNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Strips spaces and backquotes from both ends, so "` Type `" and "Type" give the same key; a cell
// of nothing else becomes empty.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" `");
  const size_t e = s.find_last_not_of(" `");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

/// Rows "| `Type` | `field` | min | max |" of the field ranges table, by type and field.
std::map<std::pair<std::string, std::string>, std::string> DocumentedRanges() {
  // The path is relative to the working directory. If the file cannot be opened the map stays
  // empty, which the test reports as a missing table.
  std::ifstream in("docs/content.md");
  std::map<std::pair<std::string, std::string>, std::string> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line.rfind("### Field ranges", 0) == 0)
      inTable = true;
    else if (inTable && line.rfind("#", 0) == 0)
      break;
    // The table's header and separator rows have no backquote after the first bar, so they are
    // skipped here.
    if (!inTable || line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar makes the type the first cell; otherwise an empty cell would shift
    // the rest by one.
    std::stringstream ss(line.substr(1));
    for (std::string cell; std::getline(ss, cell, '|');) cells.push_back(Trim(cell));
    if (cells.size() >= 4) rows[{cells[0], cells[1]}] = cells[2] + " to " + cells[3];
  }
  return rows;
}

TEST(ContentLimits, EveryNumericFieldHasARangeTheDocsGive) {
  ComponentRegistry registry;
  RegisterEngineTypes(registry);
  RegisterGameTypes(registry);
  auto documented = DocumentedRanges();
  ASSERT_FALSE(documented.empty()) << "no field ranges table in docs/content.md";
  const NumberRange unbounded;
  // Sorted by name so that the missing rows come out in a stable order of types.
  std::map<std::string, const TypeInfo*> sorted;
  for (const auto& [name, info] : registry.types()) sorted[name] = &info;
  std::string missing;
  for (const auto& [name, info] : sorted) {
    for (const FieldInfo& f : info->fields) {
      if (!f.numeric) continue;
      SCOPED_TRACE(name + "." + f.key);
      // Fails only when both bounds are still the defaults; a range limited on one side passes.
      EXPECT_FALSE(f.range.min == unbounded.min && f.range.max == unbounded.max)
          << "declare the field's range in DescribeFields";
      const std::string range = FormatNumber(f.range.min) + " to " + FormatNumber(f.range.max);
      auto row = documented.find({name, f.key});
      if (row == documented.end()) {
        // Collected as finished table rows, so that one run lists them together, ready to paste
        // into the docs.
        missing += "| `" + name + "` | `" + f.key + "` | " + FormatNumber(f.range.min) + " | " +
                   FormatNumber(f.range.max) + " |\n";
        continue;
      }
      EXPECT_EQ(row->second, range);
      // Matched rows are removed, so what remains after the loop names a type or field that is not
      // numeric or does not exist.
      documented.erase(row);
    }
  }
  EXPECT_TRUE(missing.empty()) << "rows missing from docs/content.md:\n" << missing;
  for (const auto& [key, range] : documented)
    ADD_FAILURE() << "docs/content.md lists " << key.first << "." << key.second
                  << ", which is not a numeric field";
}

}  // namespace
