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

std::string ResumeLine(const std::string &FileName, const std::string &Held, bool Checked)
{
    std::string Line = "Докачивается: " + FileName + " с " + Held;
    if (!Checked)
        Line += " (" + UncheckedResumeText() + ")";
    return Line;
}

std::string UncheckedResumeText()
{
    return "нельзя проверить, не изменился ли файл на сервере";
}

std::string UncheckedRestLine(const std::string &FileName)
{
    return FileName + ": " + UncheckedResumeText();
}

std::string StartOverLine(const std::string &FileName)
{
    return FileName + ": сервер не продолжает загрузку: файл загружается заново";
}

std::string DownloadTallyText(int Downloaded, int Skipped, int Failed)
{
    return "Загружено: " + std::to_string(Downloaded) + ", пропущено: " + std::to_string(Skipped) +
           ", с ошибкой: " + std::to_string(Failed);
}

std::string NotTaggedLine(const std::string &FileName)
{
    return FileName + ": " + NotMP3Text();
}

std::string NotMP3Text()
{
    return "не читается как MP3, теги не тронуты";
}
