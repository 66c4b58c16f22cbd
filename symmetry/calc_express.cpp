// TCalcExpress: recursive-descent parser and tree evaluator for symmetry-operator components.
#include "symmetry/calc_express.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/text_helpers.hpp"

namespace quarzel {

namespace {

// Thrown inside the parser on any syntax error; init() catches it.
struct SyntaxError {};

// Result of an absent tree and of a variable without an argument; Evaluate passes it upward, so
// one undefined leaf makes the whole value NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FunctionName {
    const char* name;
    int code;
};
// Looked up by exact match in NextToken, so an identifier equal to one of these names is always a
// function, never a variable: "h" or "sh" cannot name a variable, while "cosx" is a variable. Two
// spellings each map to kSgn and kHeaviside.
constexpr FunctionName kFunctions[] = {
    {"cos", lex::kCos},       {"sin", lex::kSin},         {"tg", lex::kTg},
    {"ctg", lex::kCtg},       {"abs", lex::kAbs},         {"sgn", lex::kSgn},
    {"sign", lex::kSgn},      {"sqrt", lex::kSqrt},       {"ln", lex::kLn},
    {"exp", lex::kExp},       {"arcsin", lex::kArcsin},   {"arccos", lex::kArccos},
    {"arctg", lex::kArctg},   {"arcctg", lex::kArcctg},   {"sh", lex::kSh},
    {"ch", lex::kCh},         {"th", lex::kTh},           {"cth", lex::kCth},
    {"heaviside", lex::kHeaviside}, {"h", lex::kHeaviside},
};

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// Unary nodes (negation and functions) keep their operand in l and leave r null.
std::unique_ptr<TTree> Node(int num, std::unique_ptr<TTree> l, std::unique_ptr<TTree> r = nullptr) {
    auto t = std::make_unique<TTree>();
    t->num = num;
    t->l = std::move(l);
    t->r = std::move(r);
    return t;
}

std::unique_ptr<TTree> Leaf(int num, const std::string& con) {
    auto t = std::make_unique<TTree>();
    t->num = num;
    t->con = con;
    return t;
}

// Number text of a number leaf; a text that does not convert gives 0.
double NumberValue(const std::string& s) {
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must convert. Number tokens from NextToken are digits with an optional
    // fraction, exponent and leading "-", which from_chars reads in full.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return 0;
    return v;
}

// Recursive post-order walk: leaves return directly, then the left operand is evaluated once and
// the node kind is applied to it. The right operand is evaluated only for binary kinds and only
// when the left is not NaN.
double Evaluate(const TTree* t, const std::vector<double>& args) {
    if (t == nullptr) return kNaN;
    using namespace lex;
    switch (t->num) {
        case kNumber:
            return NumberValue(t->con);
        case kVariable: {
            int idx = -1;
            const std::string& s = t->con;
            // con holds the list index written by NextToken, e.g. "1" for y with names x,y,z. An
            // unknown name has "-1" and fails the idx < 0 test.
            auto res = std::from_chars(s.data(), s.data() + s.size(), idx);
            if (res.ec != std::errc() || idx < 0 || static_cast<std::size_t>(idx) >= args.size())
                return kNaN;  // a name not in the list, or no argument for it
            return args[static_cast<std::size_t>(idx)];
        }
        default:
            break;
    }
    const double l = Evaluate(t->l.get(), args);
    if (std::isnan(l)) return l;  // undefined stays undefined (sgn, h would hide it)
    switch (t->num) {
        case kPlus: case kMinus: case kMul: case kDiv: case kPower: {
            const double r = Evaluate(t->r.get(), args);
            if (std::isnan(r)) return r;
            switch (t->num) {
                case kPlus: return l + r;
                case kMinus: return l - r;
                case kMul: return l * r;
                case kDiv: return l / r;
                // The exponent is always a number leaf. For example, 2^3 gives 8, while (-8)^0.5
                // gives NaN from pow.
                default: return std::pow(l, r);  // exact for whole exponents, also of negative bases
            }
        }
        case kNegate: return -l;
        case kCos: return std::cos(l);
        case kSin: return std::sin(l);
        case kTg: return std::tan(l);
        case kCtg: return 1.0 / std::tan(l);
        case kAbs: return std::fabs(l);
        case kSgn: return l < 0 ? -1.0 : (l > 0 ? 1.0 : 0.0);
        case kSqrt: return std::sqrt(l);
        case kLn: return std::log(l);
        case kExp: return std::exp(l);
        case kArcsin: return std::asin(l);
        case kArccos: return std::acos(l);
        case kArctg: return std::atan(l);
        case kArcctg: return 1.5707963267948966 - std::atan(l);
        case kSh: return (std::exp(l) - std::exp(-l)) / 2;
        case kCh: return (std::exp(l) + std::exp(-l)) / 2;
        case kTh: return (std::exp(l) - std::exp(-l)) / (std::exp(l) + std::exp(-l));
        case kCth: return (std::exp(l) + std::exp(-l)) / (std::exp(l) - std::exp(-l));
        // h(0) is 1 and h(-0.5) is 0.
        case kHeaviside: return l >= 0 ? 1.0 : 0.0;
        // Any other node kind gives 0.
        default: return 0;
    }
}

}  // namespace

// A default object therefore has a tree, and calc returns 0.
TCalcExpress::TCalcExpress() { init("0"); }

void TCalcExpress::init(const std::string& s) {
    // Cleared first, so a failed parse never leaves the tree of an earlier formula.
    Tree.reset();
    err_ = false;
    FFormula = AsciiLower(s);
    Text = FFormula;
    // Curlex must start at kEnd: both the sign rule in Term and the folding of "-digit" into a
    // number in NextToken test it.
    PrevLex = lex::kEnd;
    Curlex = lex::kEnd;
    Pos = 0;
    Bc = 0;
    std::unique_ptr<TTree> t;
    // Checked before parsing, so overlong text never reaches the recursive parser.
    if (Text.size() > kMaxLength) {
        err_ = true;
        return;
    }
    try {
        t = gettree();
    } catch (const SyntaxError&) {
        err_ = true;
    }
    // "x)" returns from the top-level gettree at ")" with Bc at -1. "(x" reaches the end with Bc
    // at 1. Both are errors here, though neither throws.
    if (Bc != 0) err_ = true;  // a "(" without ")" or a ")" without "("
    if (!err_) Tree = std::move(t);
}

void TCalcExpress::SetVariables(const std::vector<std::string>& names) {
    FVariables = names;
    init(FFormula);
}

double TCalcExpress::calc(std::span<const double> args, int n) const {
    if (!Tree || n < 0) return kNaN;
    // n is the highest index: with three args and n = 2, all three are used; with n = 0, only x
    // is, and y or z leaves give NaN.
    const std::size_t count = std::min(args.size(), static_cast<std::size_t>(n) + 1);
    // Copied so that Evaluate's bound check uses this shortened count.
    const std::vector<double> values(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(count));
    return Evaluate(Tree.get(), values);
}

void TCalcExpress::NextToken() {
    using namespace lex;
    while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t')) ++Pos;
    if (Pos >= Text.size()) {  // end of text: PrevLex keeps the last real token
        Curlex = kEnd;
        return;
    }
    const char ch = Text[Pos];
    int tok = kInvalid;
    // Operator tokens carry empty text.
    CurText.clear();
    // Digits, then optionally "." with at least one digit, then optionally e, a sign and at least
    // one digit. "1." throws; ".5" fails below as a character outside the token set.
    auto readNumber = [&](std::size_t start) {
        std::size_t p = start;
        while (p < Text.size() && IsDigit(Text[p])) ++p;
        if (p < Text.size() && Text[p] == '.') {
            ++p;
            if (p >= Text.size() || !IsDigit(Text[p])) throw SyntaxError{};  // "Wrong number."
            while (p < Text.size() && IsDigit(Text[p])) ++p;
        }
        if (p < Text.size() && (Text[p] == 'e' || Text[p] == 'E')) {
            ++p;
            if (p < Text.size() && (Text[p] == '+' || Text[p] == '-')) ++p;
            if (p >= Text.size() || !IsDigit(Text[p])) throw SyntaxError{};  // "Wrong number."
            while (p < Text.size() && IsDigit(Text[p])) ++p;
        }
        return p;
    };
    switch (ch) {
        case '(': tok = kOpen; ++Pos; break;
        case ')': tok = kClose; ++Pos; break;
        case '+': tok = kPlus; ++Pos; break;
        case '*': tok = kMul; ++Pos; break;
        case '/': tok = kDiv; ++Pos; break;
        case '^': tok = kPower; ++Pos; break;
        case '-':
            // Curlex still holds the previous token here. "-1^2" is read as the number -1 squared,
            // giving 1, while "-x^2" becomes the negation of x^2.
            if (Pos + 1 < Text.size() && IsDigit(Text[Pos + 1]) &&
                (Curlex == kEnd || Curlex == kOpen)) {
                const std::size_t end = readNumber(Pos + 1);
                CurText = Text.substr(Pos, end - Pos);
                Pos = end;
                tok = kNumber;
            } else {
                tok = kMinus;
                ++Pos;
            }
            break;
        default:
            if (IsDigit(ch)) {
                const std::size_t end = readNumber(Pos);
                CurText = Text.substr(Pos, end - Pos);
                Pos = end;
                tok = kNumber;
            } else if (IsLetter(ch) || ch == '_') {
                std::size_t p = Pos;
                while (p < Text.size() && (IsLetter(Text[p]) || IsDigit(Text[p]) || Text[p] == '_')) ++p;
                const std::string ident = Text.substr(Pos, p - Pos);
                Pos = p;
                tok = kVariable;
                for (const auto& f : kFunctions)
                    if (ident == f.name) tok = f.code;
                // Names are compared lower-cased, like the text. A name missing from FVariables
                // still parses, with index -1, and only evaluation gives NaN.
                if (tok == kVariable) {
                    int idx = -1;
                    for (std::size_t i = 0; i < FVariables.size(); ++i)
                        if (AsciiLower(FVariables[i]) == ident) {
                            idx = static_cast<int>(i);
                            break;
                        }
                    CurText = std::to_string(idx);
                } else {
                    CurText = ident;
                }
            } else {
                throw SyntaxError{};  // a character outside the token set
            }
    }
    // Not reached at the end of the text, which returns earlier.
    PrevLex = Curlex;
    Curlex = tok;
}

// Expression: term {("+" | "-") term}, ending at the end of the text or at ")".
std::unique_ptr<TTree> TCalcExpress::gettree() {
    auto t = Term();
    // Left-associative: "1-2+3" becomes (1-2)+3 = 2. Term reads its own first token, so the
    // operator is consumed there.
    while (Curlex == lex::kPlus || Curlex == lex::kMinus) {
        const int op = Curlex;
        auto r = Term();
        t = Node(op, std::move(t), std::move(r));
    }
    if (Curlex == lex::kEnd) return t;
    if (Curlex == lex::kClose) {
        // Pairs with the ++Bc in Factor; the ")" stays current so that Factor's NextToken steps
        // past it.
        --Bc;
        return t;
    }
    // Any other token, e.g. "2x", where a variable follows a factor directly.
    throw SyntaxError{};
}

// Term: [sign] factor {("*" | "/") factor}; a sign only at the start or after "(".
std::unique_ptr<TTree> TCalcExpress::Term() {
    NextToken();
    bool negate = false;
    // A sign is accepted only at the start or after "(". "2*-x" and "1+-2" reach Factor with
    // kMinus and throw.
    if (PrevLex == lex::kEnd || PrevLex == lex::kOpen) {
        if (Curlex == lex::kMinus) {
            negate = true;
            NextToken();
        }
        if (Curlex == lex::kPlus) NextToken();
    }
    auto t = Factor();
    while (Curlex == lex::kMul || Curlex == lex::kDiv) {
        const int op = Curlex;
        NextToken();
        auto r = Factor();
        t = Node(op, std::move(t), std::move(r));
    }
    // Applied to the whole product: "-x*y" is -(x*y), and "-x+1/2" is (-x)+(1/2).
    if (negate) t = Node(lex::kNegate, std::move(t));
    return t;
}

// Factor: "(" expression | number | variable | function "(" expression, then {"^" number}.
std::unique_ptr<TTree> TCalcExpress::Factor() {
    using namespace lex;
    std::unique_ptr<TTree> t;
    if (Curlex == kOpen) {
        // Counts nesting for both plain and function parentheses.
        if (++Bc > kMaxDepth) throw SyntaxError{};
        t = gettree();
    } else if (Curlex == kNumber || Curlex == kVariable) {
        t = Leaf(Curlex, CurText);
    } else if (Curlex >= kCos && Curlex <= kHeaviside) {
        const int fn = Curlex;
        const std::string name = CurText;
        NextToken();
        // "cos x" throws: a function needs "(", and its argument is a full expression ending at
        // ")".
        if (Curlex != kOpen) throw SyntaxError{};
        if (++Bc > kMaxDepth) throw SyntaxError{};
        t = Node(fn, gettree());
        t->con = name;
    } else {
        throw SyntaxError{};
    }
    // Moves past a leaf, or past the ")" left current by gettree.
    NextToken();
    // Only a number may be an exponent, and repeated powers nest leftward: 2^3^2 is (2^3)^2 = 64.
    // "x^y" throws.
    while (Curlex == kPower) {
        NextToken();
        bool paren = false;
        if (Curlex == kOpen) {
            paren = true;
            // Curlex is kOpen when the next token is read, so "x^(-1)" folds "-1" into a number.
            // "x^-1" throws because "-" after "^" is an operator.
            NextToken();
        }
        if (Curlex != kNumber) throw SyntaxError{};
        auto exponent = Leaf(kNumber, CurText);
        // This ")" is matched here and never touches Bc.
        if (paren) {
            NextToken();
            if (Curlex != kClose) throw SyntaxError{};
        }
        t = Node(kPower, std::move(t), std::move(exponent));
        NextToken();
    }
    return t;
}

}  // namespace quarzel
