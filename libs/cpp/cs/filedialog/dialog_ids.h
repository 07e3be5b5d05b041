// Control and command ids of the open and save dialog: the dialog's own controls (set on
// Qt's children by object name), ours, the toolbar commands and the places.
#pragma once

namespace vaultpick_ids
{
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kFileNameBox = 1152;
constexpr int kFolderCombo = 1137;
constexpr int kFileTypeCombo = 1136;
constexpr int kFileTypeLabel = 1089;
constexpr int kFileListArea = 1121;
constexpr int kReadOnlyBox = 1040;
constexpr int kPlacesBar = 4352;
constexpr int kCheckBox = 4353;

constexpr int kUpOneLevel = 40961;
constexpr int kNewFolder = 40962;
constexpr int kListView = 40963;
constexpr int kDetailsView = 40964;
constexpr int kPropertiesPane = 10000;
constexpr int kPreviewPane = 10001;

constexpr int kHistory = 10002;
constexpr int kDesktop = 10003;
constexpr int kMyDocuments = 10004;
constexpr int kFavorites = 10005;
constexpr int kWebFolders = 10006;
constexpr int kEnterprise = 10007;
} // namespace vaultpick_ids
