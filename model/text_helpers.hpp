// Text and number helpers: locale-free number texts, CIF token cleaning, column cutting, symbols.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/atoms.hpp"

namespace quarzel {

// Thrown by xStrToFloat / FormatString for a text that is not a number. Callers that read
// outside input catch it and turn it into their own message.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ----- text cleaning -----
std::string ElimBlanks(const std::string& c);
std::string ElimDupBlanks(const std::string& c);
std::string ElimLeadBlanks(const std::string& c);
std::string ElimEndBlanks(const std::string& c);
std::string ElimBlanksInSymOp(const std::string& c);
std::string RepTabs(const std::string& c);
std::string ElimQuotes(const std::string& c);
std::string ElimPara(const std::string& c);
std::string ElimFinPoint(const std::string& c);
std::string ElimESD(const std::string& source);
std::string Shave(const std::string& source);
std::string Star(const std::string& s);

// ----- letter case (ASCII letters only; other bytes, UTF-8 included, stay as they are) -----
std::string AsciiLower(std::string s);
// The one case-insensitive text order: the texts compared as if lower-cased, byte by byte.
bool CaseInsensitiveLess(std::string_view a, std::string_view b);
bool CaseInsensitiveEqual(std::string_view a, std::string_view b);
// CaseInsensitiveLess with the exact text breaking ties: a total order, so sorting gives the same
// list whatever the order before.
bool CaseInsensitiveThenExactLess(std::string_view a, std::string_view b);
// Sorts the list in CaseInsensitiveLess order, keeping the order of texts equal ignoring case;
// with dropDuplicates only the first of those stays.
void SortCaseInsensitive(std::vector<std::string>& list, bool dropDuplicates);

// ----- columns and counting -----
// Column colindex (from 0) of source, runs of sep counting as one separator.
std::string GetCol(char sep, const std::string& source, int colindex);
int CountBlanks(const std::string& c);
int CountMixedAtoms(const std::string& c, char sep);
bool isNumber(const std::string& c);

// ----- numbers ("." as decimal separator, whatever the locale) -----
std::string xFloatToStr(double s);
// The one number parser: the whole text (surrounding blanks aside, one leading "+" allowed) with
// "." as decimal point; nullopt for anything else. "nan" and "inf" read as such.
std::optional<double> ParseNumber(std::string_view s);
double xStrToFloat(const std::string& s);  // ParseNumber, throwing ConversionError on nullopt
std::string FF(const std::string& formatting, double number);
std::string FormatString(const std::string& source, const std::string& formatting);
// Pattern with ndd decimals (1..7); any other ndd leaves pattern unchanged.
void DecForm(int ndd, std::string& pattern);
int CoordDecimals(const std::string& a);
// The largest number of decimals of the asymmetric unit's coordinates as read (from the site
// table's rows when it holds them, else from the records).
int Decimals(const Model& m);
bool Equal(double a, double b);
bool EqualCoords(const std::string& a, const std::string& b);

// ----- chemical symbols and charges -----
std::string GetSymbol(const std::string& c);
bool ValidSymbol(const std::string& c);
std::string GetCharge(const std::string& c, std::string& Sgn, std::string& Charge);
std::string OrderSymbols(const std::string& c, char separator);
void ParaSymbols(Model& m);

// The table of valid chemical symbols (118 elements and "OH"), 1-based as Elements[1..119].
extern const char* const kElements[119];

}  // namespace quarzel
