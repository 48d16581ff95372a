#include "script/builtins.h"

#include <cmath>

#include "script/register_code.h"

namespace {

const float scriptPi = 3.1415927f;

Vec3 broadcast(float s) { return Vec3{s, s, s}; }
float length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// atanxy(a): atan2 with a.x as y and a.y as x, broadcast.
void atanXY(HandlerArgs* h) { *h->result = broadcast(std::atan2(h->arguments[0]->x, h->arguments[0]->y)); }

// abs(a): the length of a, broadcast.
void absolute(HandlerArgs* h) { *h->result = broadcast(length(*h->arguments[0])); }

// vec(a, b, c): the x components of the three arguments.
void vec(HandlerArgs* h) {
  *h->result = Vec3{h->arguments[0]->x, h->arguments[1]->x, h->arguments[2]->x};
}

// selx(a, b, c): b when a.x > 0, else c (also for 0 and not-a-number).
void selectX(HandlerArgs* h) {
  *h->result = h->arguments[0]->x > 0 ? *h->arguments[1] : *h->arguments[2];
}

// cos(a) per component. The table gives sin, tan and atan this handler too:
// arena files rely on them answering with the cosine.
void cosine(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0];
  *h->result = Vec3{std::cos(a.x), std::cos(a.y), std::cos(a.z)};
}

// rot(a, b): a turned about b/|b| by |b| radians, adding (a × k)·sin θ.
void rotate(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0];
  const Vec3 b = *h->arguments[1];
  const float theta = length(b);
  Vec3 k{0, 0, 0};
  if (theta != 0) {
    const float inverse = 1 / theta;
    k = Vec3{b.x * inverse, b.y * inverse, b.z * inverse};
  }
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  const float along = (k.x * a.x + k.y * a.y + k.z * a.z) * (1 - c);
  const Vec3 cross{a.y * k.z - a.z * k.y, a.z * k.x - a.x * k.z, a.x * k.y - a.y * k.x};
  *h->result = Vec3{a.x * c + k.x * along + cross.x * s, a.y * c + k.y * along + cross.y * s,
                    a.z * c + k.z * along + cross.z * s};
}

// dot(a, b), broadcast.
void dotProduct(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0];
  const Vec3 b = *h->arguments[1];
  *h->result = broadcast(a.x * b.x + a.y * b.y + a.z * b.z);
}

// normalize(a): a/|a|; the zero vector stays zero.
void normalizeVector(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0];
  const float l = length(a);
  *h->result = l == 0 ? Vec3{0, 0, 0} : Vec3{a.x / l, a.y / l, a.z / l};
}

// mod(a, b): per-component remainder of the truncated division (fmod).
void modulo(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0];
  const Vec3 b = *h->arguments[1];
  *h->result = Vec3{std::fmod(a.x, b.x), std::fmod(a.y, b.y), std::fmod(a.z, b.z)};
}

void add(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0], b = *h->arguments[1];
  *h->result = Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
void subtract(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0], b = *h->arguments[1];
  *h->result = Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}
void multiply(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0], b = *h->arguments[1];
  *h->result = Vec3{a.x * b.x, a.y * b.y, a.z * b.z};
}
void divide(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0], b = *h->arguments[1];
  *h->result = Vec3{a.x / b.x, a.y / b.y, a.z / b.z};
}

// x^y as exp(y·ln x); for x < 0 the real part of the principal complex
// power, exp(y·ln(−x))·cos(y·π): exact sign for whole exponents.
float power(float x, float y) {
  if (!(x < 0)) return std::exp(y * std::log(x));
  return std::exp(y * std::log(-x)) * std::cos(y * scriptPi);
}
void raise(HandlerArgs* h) {
  const Vec3 a = *h->arguments[0], b = *h->arguments[1];
  *h->result = Vec3{power(a.x, b.x), power(a.y, b.y), power(a.z, b.z)};
}

}  // namespace

void loadBuiltins() {
  ScriptCompiler& sc = scriptCompiler;
  // ORDER OPERATORS: symbol, precedence.
  const OperatorEntry operators[] = {
      {'+', 0, add}, {'-', 0, subtract}, {'*', 1, multiply}, {'/', 1, divide}, {'^', 2, raise}};
  sc.operatorCount = 0;
  sc.largestPrecedence = 0;
  for (const OperatorEntry& op : operators) {
    sc.operators[sc.operatorCount++] = op;
    if (op.precedence > sc.largestPrecedence) sc.largestPrecedence = op.precedence;
  }
  // ORDER FUNCTIONS: the built-ins come first; world commands follow them.
  sc.functionTableCount = 0;
  addFunctionEntry("atanxy", 1, atanXY);
  addFunctionEntry("abs", 1, absolute);
  addFunctionEntry("vec", 3, vec);
  addFunctionEntry("selx", 3, selectX);
  addFunctionEntry("cos", 1, cosine);
  addFunctionEntry("sin", 1, cosine);
  addFunctionEntry("tan", 1, cosine);
  addFunctionEntry("atan", 1, cosine);
  addFunctionEntry("rot", 2, rotate);
  addFunctionEntry("dot", 2, dotProduct);
  addFunctionEntry("normalize", 1, normalizeVector);
  addFunctionEntry("mod", 2, modulo);
}
