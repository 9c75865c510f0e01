#include "render/BlendModes.h"

namespace vost {

namespace {

constexpr SBlendMode kBlendModes[9] = {
    {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, false},  // 1: alpha blend
    {kBlendOne, kBlendOne, true},                     // 2: additive, no depth writes
    {kBlendSrcAlpha, kBlendOne, false},               // 3: additive by alpha
    {kBlendOne, kBlendOneMinusSrcAlpha, false},       // 4: premultiplied alpha
    {kBlendZero, kBlendSrcColor, false},              // 5: multiply
    {kBlendZero, kBlendOneMinusSrcColor, false},      // 6: darken by the colour
    {kBlendDstColor, kBlendSrcColor, false},          // 7: double multiply
    {kBlendOne, kBlendZero, false},                   // 8: replace
    {kBlendDstColor, kBlendSrcAlpha, false},          // 9
};

}  // namespace

const SBlendMode* GetBlendMode(u32 word) { return word >= 1 && word <= 9 ? &kBlendModes[word - 1] : nullptr; }

}  // namespace vost
