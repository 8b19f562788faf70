#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace qv {
namespace {

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

struct ObjectSetFree {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};

Pattern FamilyPattern(const std::string& face) {
  Pattern pattern(FcPatternCreate());
  if (pattern) {
    (void)FcPatternAddString(pattern.get(), FC_FAMILY,
                             reinterpret_cast<const FcChar8*>(face.c_str()));
  }
  return pattern;
}

// Whether some installed font carries exactly this family name (fontconfig compares names
// without regard to case and spaces).
bool FamilyListed(const std::string& face) {
  const Pattern pattern = FamilyPattern(face);
  std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) return false;
  std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
  return fonts && fonts->nfont > 0;
}

// The family fontconfig picks for a name after its substitutions; empty when nothing matches.
std::string MatchedFamily(const std::string& face) {
  const Pattern pattern = FamilyPattern(face);
  if (!pattern) return {};
  if (FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern) == FcFalse) return {};
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(family);
}

}  // namespace

bool QtFonts::FaceInstalled(const std::string& face) const {
  if (face.empty()) return false;
  if (FamilyListed(face)) return true;
  // An alias counts when it leads somewhere else than where any unknown name falls.
  const std::string resolved = MatchedFamily(face);
  return !resolved.empty() && resolved != MatchedFamily("qv217r no such face");
}

std::optional<int> QtFonts::AddPrivateFont(const std::string& path) {
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0) return std::nullopt;
  if (QFontDatabase::applicationFontFamilies(id).isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return std::nullopt;
  }
  return id;
}

void QtFonts::RemovePrivateFont(int handle) {
  QFontDatabase::removeApplicationFont(handle);
}

}  // namespace qv
