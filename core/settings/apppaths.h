#pragma once

#include <QString>

// Where the program finds its resource files and keeps its own files.

namespace vantrel {

// Absolute folder of the running executable; the working folder if unknown.
QString app_dir();

// The folder a self-extracting build unpacked itself into (the packager
// exports VANTREL_EXTRACT_DIR); empty when the program was not packed.
QString extraction_dir();

// Takes VANTREL_EXTRACT_DIR out of the environment and keeps it as
// extraction_dir(), so that the programs this run starts (the browser, the
// CSV handler, a second start from one of them) never take the folder for
// theirs. Called once at start-up, before any thread exists.
void take_extraction_dir_from_environment();

// Full path under which a resource should be read: sounds from "sound",
// "sounds" or the application folder, images from "images", "img" or the
// application folder, then the extraction folder. Always returns a path; when
// nothing exists it is the first candidate next to the executable.
QString resource_path(const QString &relative_path);
QString resource_path(const QString &relative_path, const QString &application_dir,
                      const QString &extract_dir);

// The per-user data folder ".../Vantrel", created with its parents when
// missing. VANTREL_DATA_DIR replaces it when set. Returns an empty string and
// fills `error` when the folder cannot be created.
QString get_app_data_dir(QString *error = nullptr);

// The two files in the data folder, fixed once at start-up.
struct DataPaths
{
    QString data_dir;
    QString flare_log_path;   // FLARE_LOG_PATH
    QString cleanup_log_path; // CLEANUP_LOG_PATH

    static DataPaths in_folder(const QString &data_dir);
};

// File name of the application icon, looked up with resource_path().
inline constexpr const char APP_ICON_FILE[] = "solar_flare_icon.png";

} // namespace vantrel
