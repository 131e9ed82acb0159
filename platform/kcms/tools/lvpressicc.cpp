/* lvpressicc: makes LVPRESS.ICC, the kit's CMYK press profile, at build
 * time, and the same bytes as a C++ array that the kit carries so that it
 * can put the profile into its store.
 *
 *   lvpressicc OUT.ICC OUT.cpp
 *
 * The press is a simple subtractive model of process inks on white paper.
 * Ink amounts c, m, y, k run from 0 (none) to 1 (solid). Each ink passes
 * light of its own third of the spectrum and, like black, takes away the
 * other thirds; with the dot gain exponent G = 1.8 the press's linear
 * transmittances are
 *
 *   r = ((1 - c)(1 - k))^G    g = ((1 - m)(1 - k))^G    b = ((1 - y)(1 - k))^G
 *
 * and the colour printed is XYZ = P (r, g, b), where P holds the press's
 * red, green and blue overprints: the D50 sRGB primaries drawn a fifth of
 * the way toward white, P = S (0.8 I + 0.2 / 3 J) with S the D50-adapted
 * sRGB matrix and J the matrix of ones, so that P (1, 1, 1) is the D50
 * white. The tables are media-relative: paper with no ink is the PCS
 * white, L* 100. Every transmittance falls as any ink grows, so the
 * profile is monotone in every ink.
 *
 * The model inverts in closed form. From Lab, (r, g, b) = P^-1 XYZ, each
 * clipped to 0..1 (the press's gamut); gray component replacement takes
 * all of it into black, w = max(r, g, b), k = 1 - w^(1/G), and then
 * c = 1 - (r / w)^(1/G), and likewise m and y (w = 0 is solid black alone).
 * One of c, m, y is always 0, so the total ink is at most 300 %.
 *
 * AToB0 and AToB1 (CMYK to Lab) and BToA0 and BToA1 (Lab to CMYK) are the
 * same model sampled on 17- and 33-point grids with identity curves around
 * each table (the tables of 1 are links to those of 0): an ICC version 4 output profile with a Lab connection
 * space. */
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kGain = 1.8;
constexpr int kAToBGrid = 17;
constexpr int kBToAGrid = 33;

/* D50-adapted sRGB primaries (Bradford), columns red, green, blue. */
constexpr double kSrgbD50[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                   {0.2225045, 0.7168786, 0.0606169},
                                   {0.0139322, 0.0971045, 0.7141733}};

double gPress[3][3];   /* P */
double gInverse[3][3]; /* P^-1 */

void BuildMatrices() {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double sum = 0;
      for (int k = 0; k < 3; k++)
        sum += kSrgbD50[i][k] * ((k == j ? 0.8 : 0.0) + 0.2 / 3.0);
      gPress[i][j] = sum;
    }
  const double(&a)[3][3] = gPress;
  double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      gInverse[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
    }
}

cmsCIEXYZ D50() { return *cmsD50_XYZ(); }

/* Inks (0..1) to Lab. */
cmsCIELab InkToLab(const double ink[4]) {
  double t[3];
  for (int i = 0; i < 3; i++)
    t[i] = std::pow((1 - ink[i]) * (1 - ink[3]), kGain);
  cmsCIEXYZ xyz{gPress[0][0] * t[0] + gPress[0][1] * t[1] + gPress[0][2] * t[2],
                gPress[1][0] * t[0] + gPress[1][1] * t[1] + gPress[1][2] * t[2],
                gPress[2][0] * t[0] + gPress[2][1] * t[1] + gPress[2][2] * t[2]};
  cmsCIEXYZ white = D50();
  cmsCIELab lab;
  cmsXYZ2Lab(&white, &lab, &xyz);
  return lab;
}

/* Lab to inks (0..1), the closed-form inverse with full gray replacement. */
void LabToInk(const cmsCIELab &lab, double ink[4]) {
  cmsCIEXYZ white = D50(), xyz;
  cmsLab2XYZ(&white, &xyz, &lab);
  double v[3] = {xyz.X, xyz.Y, xyz.Z}, t[3];
  for (int i = 0; i < 3; i++)
    t[i] = std::clamp(gInverse[i][0] * v[0] + gInverse[i][1] * v[1] + gInverse[i][2] * v[2], 0.0, 1.0);
  double w = std::max({t[0], t[1], t[2]});
  if (w <= 0) {
    ink[0] = ink[1] = ink[2] = 0;
    ink[3] = 1;
    return;
  }
  ink[3] = 1 - std::pow(w, 1 / kGain);
  for (int i = 0; i < 3; i++)
    ink[i] = std::clamp(1 - std::pow(t[i] / w, 1 / kGain), 0.0, 1.0);
}

cmsUInt16Number ToWord(double v) { return (cmsUInt16Number)std::lround(std::clamp(v, 0.0, 1.0) * 65535.0); }

cmsInt32Number SampleAToB(const cmsUInt16Number in[], cmsUInt16Number out[], void *) {
  double ink[4];
  for (int i = 0; i < 4; i++)
    ink[i] = in[i] / 65535.0;
  cmsCIELab lab = InkToLab(ink);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

cmsInt32Number SampleBToA(const cmsUInt16Number in[], cmsUInt16Number out[], void *) {
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double ink[4];
  LabToInk(lab, ink);
  for (int i = 0; i < 4; i++)
    out[i] = ToWord(ink[i]);
  return TRUE;
}

/* Identity curves, a sampled table, identity curves. */
cmsPipeline *SampledPipeline(int inputs, int outputs, int grid, cmsSAMPLER16 sampler) {
  cmsPipeline *lut = cmsPipelineAlloc(nullptr, inputs, outputs);
  cmsStage *clut = cmsStageAllocCLut16bit(nullptr, grid, inputs, outputs, nullptr);
  if (!lut || !clut || !cmsStageSampleCLut16bit(clut, sampler, nullptr, 0))
    return nullptr;
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, inputs, nullptr));
  cmsPipelineInsertStage(lut, cmsAT_END, clut);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, outputs, nullptr));
  return lut;
}

bool WriteText(cmsHPROFILE p, cmsTagSignature tag, const char *text) {
  cmsMLU *mlu = cmsMLUalloc(nullptr, 1);
  bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(p, tag, mlu);
  cmsMLUfree(mlu);
  return ok;
}

cmsHPROFILE MakeProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  if (!p)
    return nullptr;
  cmsSetProfileVersion(p, 4.3);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsSetHeaderRenderingIntent(p, INTENT_PERCEPTUAL);
  cmsCIEXYZ white = D50();
  bool ok = WriteText(p, cmsSigProfileDescriptionTag, "Lumivex Press CMYK") &&
            WriteText(p, cmsSigCopyrightTag, "No copyright, use freely") &&
            WriteText(p, cmsSigDeviceMfgDescTag, "Lumivex") && WriteText(p, cmsSigDeviceModelDescTag, "Press CMYK") &&
            cmsWriteTag(p, cmsSigMediaWhitePointTag, &white);
  cmsPipeline *fwd = SampledPipeline(4, 3, kAToBGrid, SampleAToB);
  cmsPipeline *inv = SampledPipeline(3, 4, kBToAGrid, SampleBToA);
  ok = ok && fwd && inv && cmsWriteTag(p, cmsSigAToB0Tag, fwd) && cmsWriteTag(p, cmsSigBToA0Tag, inv) &&
       cmsLinkTag(p, cmsSigAToB1Tag, cmsSigAToB0Tag) && cmsLinkTag(p, cmsSigBToA1Tag, cmsSigBToA0Tag);
  cmsPipelineFree(fwd);
  cmsPipelineFree(inv);
  if (!ok) {
    cmsCloseProfile(p);
    return nullptr;
  }
  return p;
}

bool WriteSource(const char *path, const std::vector<unsigned char> &bytes) {
  FILE *f = std::fopen(path, "w");
  if (!f)
    return false;
  std::fprintf(f, "/* LVPRESS.ICC as the kit carries it; made by lvpressicc. */\n#include \"pressicc.h\"\n\n");
  std::fprintf(f, "const unsigned char kPressIcc[] = {");
  for (size_t i = 0; i < bytes.size(); i++)
    std::fprintf(f, "%s%u,", i % 20 ? "" : "\n  ", bytes[i]);
  std::fprintf(f, "\n};\nconst unsigned long kPressIccSize = %zu;\n", bytes.size());
  return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lvpressicc OUT.ICC OUT.cpp\n");
    return 2;
  }
  BuildMatrices();
  cmsHPROFILE p = MakeProfile();
  cmsUInt32Number size = 0;
  if (!p || !cmsSaveProfileToMem(p, nullptr, &size)) {
    std::fprintf(stderr, "lvpressicc: the profile could not be made\n");
    return 1;
  }
  std::vector<unsigned char> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  FILE *f = std::fopen(argv[1], "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0)
    ok = false;
  if (!ok || !WriteSource(argv[2], bytes)) {
    std::fprintf(stderr, "lvpressicc: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
