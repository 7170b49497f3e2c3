#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jb::test {

using Company = std::map<std::string, std::string>;  // field name to value
using Layout = std::vector<std::pair<std::string, int>>;

// The sixteen fields of the current layout.
const Layout& CurrentLayout();

// A company with every field of the layout filled from its name.
Company MakeCompany(const std::string& name, const std::string& tag = "");

// "FIRM 007" for 7: names whose order is their number's.
std::string FirmName(int n);
// Companies named FirmName(from) to FirmName(to - 1).
std::vector<Company> Firms(int from, int to);

// Writes a table of the layout and a COMPANY index of the given key width over it, the
// records in the order given. Entries of records marked deleted stay in the index; a
// unique index leaves out later records of a company it has.
void WritePair(const std::string& table_path, const std::string& index_path, const Layout& layout,
               const std::vector<Company>& companies, bool unique = true,
               const std::vector<size_t>& deleted = {});

// Writes an index of the entries given (key, record number), whatever its table holds;
// a key shorter than key_length is filled with blanks.
using IndexEntries = std::vector<std::pair<std::string, uint32_t>>;
void WriteIndex(const std::string& index_path, const std::string& expression, int key_length,
                bool unique, const IndexEntries& entries);

// A table read back: each live or deleted record as its fields, in record order.
std::vector<Company> ReadTable(const std::string& table_path);

// An index walked: the record numbers in key order.
std::vector<uint32_t> WalkIndex(const std::string& index_path);

}  // namespace jb::test
