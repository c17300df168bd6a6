#pragma once
// A throw-away certificate for loopback TLS servers in tests: self-signed, valid for
// "localhost" and 127.0.0.1, usable as its own CA file.
#include <string>

namespace test_support {

struct SelfSignedCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    // A fresh P-256 key and a certificate valid from an hour ago for a day.
    static SelfSignedCertificate Generate();
};

// The certificate as a PEM file in a temporary folder of its own, for a client's extra CA
// file; removed with its folder when this goes.
class CaFileOnDisk {
public:
    CaFileOnDisk(const SelfSignedCertificate& certificate, const std::string& prefix);
    ~CaFileOnDisk();
    CaFileOnDisk(const CaFileOnDisk&) = delete;
    CaFileOnDisk& operator=(const CaFileOnDisk&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string folder;
    std::string path;
};

}  // namespace test_support
