#pragma once

// The object names of the controls of the page "Откат по дате". Tests, assistive technology and
// the stored settings find the controls by these names, so they never change; the C++ names say
// the roles.
namespace BackupObjectNames {

inline constexpr char backupList[] = "EmiStringGrid1";
inline constexpr char backupView[] = "DBGridEh8";

} // namespace BackupObjectNames
