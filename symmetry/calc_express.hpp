// TCalcExpress: parses an arithmetic expression (a symmetry-operator component such as -x+1/2) once and evaluates it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarzel {

// One node of the expression tree. `num` is the node kind (the token codes below), `con` the
// number text of a number leaf, the decimal list index of a variable leaf (-1 for a name not in
// the list) or the name of a function node; `l` is the left or only operand, `r` the right
// operand or the exponent leaf of a power node.
struct TTree {
    int num = 0;
    std::string con;
    std::unique_ptr<TTree> l;
    std::unique_ptr<TTree> r;
};

// Token and node kinds.
namespace lex {
inline constexpr int kEnd = 0, kOpen = 1, kClose = 2, kPlus = 3, kMinus = 4, kMul = 5, kDiv = 6,
                     kNumber = 7, kVariable = 8, kNegate = 9, kCos = 10, kSin = 11, kTg = 12,
                     kCtg = 13, kAbs = 14, kSgn = 15, kSqrt = 16, kLn = 17, kExp = 18,
                     kArcsin = 19, kArccos = 20, kArctg = 21, kArcctg = 22, kSh = 23, kCh = 24,
                     kTh = 25, kCth = 26, kHeaviside = 27, kPower = 31;
// Not a token of the language: a character outside the token set (a syntax error).
inline constexpr int kInvalid = -1;
}  // namespace lex

// The evaluator: four operations, unary minus at the start of an expression or after "(",
// powers with a numeric exponent, parentheses, named functions (cos sin tg ctg abs sgn sign sqrt
// ln exp arcsin arccos arctg arcctg sh ch th cth heaviside h), numbers with exponent and variables
// named in a list. The text is lower-cased before parsing.
class TCalcExpress {
public:
    TCalcExpress();  // parses "0", no variables

    // Longest text and deepest nesting of parentheses accepted; a longer or deeper text is an
    // error like a syntax error. They bound the parser's and the evaluator's recursion (a crafted
    // operator would otherwise exhaust the stack).
    static constexpr std::size_t kMaxLength = 1000;
    static constexpr int kMaxDepth = 64;

    // Parses s. Never throws: a syntax error (any character outside the token set included),
    // a text longer than kMaxLength or parentheses nested deeper than kMaxDepth leave Err() true
    // and no tree.
    void init(const std::string& s);
    // Sets the variable names (a variable's value is the argument at its position in this list)
    // and parses the formula again so that variable leaves get the new indices.
    void SetVariables(const std::vector<std::string>& names);

    // Evaluates the tree with args[0..n] (n is the highest index, not the count). Returns NaN
    // when there is no tree (failed parse) or a variable has no argument (a name not in the list,
    // or an index beyond n or beyond args); arguments outside args are never read.
    double calc(std::span<const double> args, int n) const;

    bool Err() const { return err_; }                // the last parse failed
    bool HasTree() const { return Tree != nullptr; } // a parsed tree exists

private:
    bool err_ = false;
    int Bc = 0;       // bracket balance while parsing
    int PrevLex = 0;  // kind of the token before the current one
    int Curlex = 0;   // kind of the current token
    std::size_t Pos = 0;  // 0-based read position in the text being parsed
    std::string CurText;  // text of the current number or variable token
    std::string FFormula;
    std::string Text;     // the text being parsed (lower-cased)
    std::unique_ptr<TTree> Tree;
    std::vector<std::string> FVariables;

    void NextToken();
    std::unique_ptr<TTree> gettree();  // expression
    std::unique_ptr<TTree> Term();
    std::unique_ptr<TTree> Factor();
};

}  // namespace quarzel
