#pragma once
// Reads every resource the game loads and lists what is missing or wrong, with the file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/core/TableData.h"
#include "src/game/LevelConfig.h"

namespace engine {
class Template;
}
class PartKindInfo;

struct ContentProblem {
  std::string file;  // the file on disk below the root, or the resource path that is missing
  std::string what;
  std::string Line() const { return file + ": " + what; }
};

class ContentCheck {
 public:
  explicit ContentCheck(std::filesystem::path root) : m_root(std::move(root)) {}

  // Every check below, with the resource roots set to the root for the duration.
  const std::vector<ContentProblem>& Run();
  // The layout check alone (and the templates' loading problems).
  const std::vector<ContentProblem>& RunLayout();
  const std::vector<ContentProblem>& problems() const { return m_problems; }
  // What the layout check found: texts that do not fit their boxes, siblings that overlap.
  const std::vector<ContentProblem>& layoutFindings() const { return m_layout; }

  // Each check appends to problems(); the roots must already point at the content.
  void CheckLevelTable();
  void CheckLevelFile();
  void CheckLevelGroups();
  void CheckPartTemplates();
  void CheckRoads();
  void CheckFixedResources();
  // The skin table, when there is one: its rows, the bodies each paints, the shop's cards.
  void CheckSkins();
  // Every template under the root: its references name objects of the right type, a screen (a
  // root carrying the class it is named after) sets each reference its class declares, and a
  // sprite renderer names a picture it can draw.
  void CheckScreens();
  // Every UI template laid out on a canvas of each of CanvasSizes(); needs the templates loaded
  // (CheckScreens or LoadAllTemplates).
  void CheckLayouts();
  // Every template under the root, loaded; their resource paths, sorted.
  std::vector<std::string> LoadAllTemplates();

  // Texts the game fills in at run time from its tables (the NFT tips), checked in the labels
  // that show them as the template's own texts are.
  struct FilledText {
    std::string templatePath;  // the screen's resource path
    std::string object;        // the label, a path from the screen's root
    std::vector<std::string> texts;
  };
  static std::vector<FilledText> FilledTexts();  // the resource roots must point at the content

  // Screen sizes, in pixels, that every screen is laid out at.
  static const std::vector<std::pair<int, int>>& CanvasSizes();

  static const std::vector<std::string>& Sounds();
  static const std::vector<std::string>& Templates();  // screens, effects, characters

  // Gold variants, by site number, that the level manager's SiteAll lists.
  static const std::vector<std::string>& GoldSites();

 private:
  // Runs `checks` with the resource roots set to the root and every earlier finding dropped.
  const std::vector<ContentProblem>& Within(void (ContentCheck::*checks)());
  void RunAll();
  void LoadAndLayOut();
  void Problem(std::string file, std::string what);
  // The file below the root for a resource, or the resource path itself when absent.
  std::string FileOf(const std::string& resourcePath, const std::vector<std::string>& endings) const;
  // A parsed template, or none with a problem reported (once per path).
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& resourcePath, const std::string& usedBy);
  void CheckReferences(const std::string& resourcePath, const engine::Template& t);
  void CheckSpritePictures(const std::string& resourcePath, const engine::Template& t);
  // The template holds the kind's part and what the part looks up (the table of part kinds).
  void CheckPart(const PartKindInfo& kind, const std::string& resName, const std::string& usedBy);
  // The z of the road's end point and the largest waypoint z, when the road can be read.
  struct RoadSpan {
    bool ok = false;
    float endZ = 0;
    float lastWaypointZ = 0;
    int waypoints = 0;
  };
  RoadSpan ReadRoad(const std::string& roadRes);

  std::filesystem::path m_root;
  std::vector<ContentProblem> m_problems;
  std::vector<ContentProblem> m_layout;
  std::vector<LevelTable> m_levels;
  std::optional<LevelGroupConfigList> m_groups;
  std::vector<std::pair<std::string, std::shared_ptr<const engine::Template>>> m_templates;
  std::vector<std::string> m_checkedParts;
};
