#pragma once

// TLS peers for tests: certificates made for the run, and `openssl s_server`
// on 127.0.0.1 presenting one of them.

#include <sys/types.h>

#include <filesystem>
#include <string>

// Self-signed certificates in a temporary folder that goes with the object.
class TTestCertificates
{
public:
    TTestCertificates();
    ~TTestCertificates();
    TTestCertificates(const TTestCertificates &) = delete;
    TTestCertificates &operator=(const TTestCertificates &) = delete;

    // Makes Name.pem and Name.key for Subject ("/CN=...") and AltNames
    // ("IP:127.0.0.1,DNS:localhost"); false when openssl could not.
    bool Make(const std::string &Name, const std::string &Subject, const std::string &AltNames);

    std::string Cert(const std::string &Name) const { return FDir / (Name + ".pem"); }
    std::string Key(const std::string &Name) const { return FDir / (Name + ".key"); }
    const std::filesystem::path &Dir() const { return FDir; }

private:
    std::filesystem::path FDir;
};

// `openssl s_server` with the certificate Name of Certificates. With
// ServeFiles it answers "GET /file" with the file Dir/file as it stands
// (-HTTP); otherwise with a page of its own (-www).
class TTLSServer
{
public:
    TTLSServer(const TTestCertificates &Certificates, const std::string &Name,
               bool ServeFiles = true);
    ~TTLSServer();
    TTLSServer(const TTLSServer &) = delete;
    TTLSServer &operator=(const TTLSServer &) = delete;

    bool Ready() const { return FPid > 0; }
    int Port() const { return FPort; }
    std::string BaseURL() const { return "https://127.0.0.1:" + std::to_string(FPort); }

private:
    bool Start(const TTestCertificates &Certificates, const std::string &Name, bool ServeFiles);
    void Stop();

    int FPort = 0;
    pid_t FPid = -1;
};
