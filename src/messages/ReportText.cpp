// The reports of a failed download.

#include "messages/ReportText.h"

#include "messages/FailureText.h"

std::string DownloadReportText(const std::string &FileName, const TDownloadResult &Result)
{
    return "Не удалось загрузить файл \"" + FileName + "\": " + DownloadFailureText(Result);
}

std::string NotDownloadedLine(const std::string &FileName, const TDownloadResult &Result)
{
    return "Не загружен: " + FileName + ": " + DownloadFailureText(Result);
}
