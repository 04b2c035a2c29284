#pragma once
// A fresh key and self-signed certificate for the loopback server.

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace backend {

struct ServerIdentity {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, &X509_free};
    std::string cert_pem;
};

// Valid for 127.0.0.1, ::1 and localhost; throws std::runtime_error on failure.
ServerIdentity make_self_signed_identity();

}  // namespace backend
