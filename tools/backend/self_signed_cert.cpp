/*
 * Creates a new P-256 key and a certificate signed with that same key, returned together with the
 * certificate's PEM text. Every field and extension is set before signing, because the signature
 * covers them, and the PEM is written from the signed result.
 */
#include "self_signed_cert.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace backend {
namespace {

void add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject. The "hash" key identifier is computed from its
    // public key, so the key must be set first.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || X509_add_ext(cert, ext, -1) != 1) {
        X509_EXTENSION_free(ext);
        throw std::runtime_error("cannot add a certificate extension");
    }
    // X509_add_ext stores a copy, so the extension is freed on success too.
    X509_EXTENSION_free(ext);
}

}  // namespace

ServerIdentity make_self_signed_identity() {
    ServerIdentity id;
    id.key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!id.key) throw std::runtime_error("cannot generate the server key");
    id.cert.reset(X509_new());
    X509* cert = id.cert.get();
    // The field counts from zero: 2 means version 3, which extensions require.
    X509_set_version(cert, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear, the serial needs no extra leading zero byte when encoded.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
    BN_free(bn);
    // Starting an hour back tolerates clients with slow clocks.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
    X509_set_pubkey(cert, id.key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quorvane reference backend"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // Clients that verify names accept the server only under these addresses.
    add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
    add_extension(cert, NID_subject_key_identifier, "hash");
    if (X509_sign(cert, id.key.get(), EVP_sha256()) == 0) throw std::runtime_error("cannot sign the certificate");

    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data still belongs to the BIO, so it is copied before the free.
    id.cert_pem.assign(data, static_cast<size_t>(size));
    BIO_free(bio);
    return id;
}

}  // namespace backend
