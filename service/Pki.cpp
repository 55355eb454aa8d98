/*
 * Makes and renews the service's key and certificate files, and wraps the RSA registration key.
 * EnsureCredentials takes a file lock, removes certificates that no longer fit the names or dates,
 * then rebuilds what is missing in order of dependence: the authority, the server certificate it
 * signs, the registration key. The files are the only state kept between runs, and each is put in
 * place by a rename, so a reader finds a whole old or a whole new one. RegistrationKey is opened
 * from one of the returned paths and works from memory after that.
 */
#include "service/Pki.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "service/Crypto.h"

namespace fs = std::filesystem;

namespace nftservice {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary file lies beside the target because a rename is atomic only within one file
// system; the process id in its name keeps two processes from writing the same one.
void WriteFileAtomic(const fs::path& path, const std::string& data, unsigned mode) {
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(getpid());
  // The umask can cut the mode given here, and open ignores it for a file that already exists, so
  // fchmod sets it again before any data is written.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + tmp.string());
  ::fchmod(fd, mode);
  size_t done = 0;
  // write may take fewer bytes than it was offered, so the loop goes on from where it stopped.
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + tmp.string());
    }
    done += static_cast<size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  // The data was synced first, so that a crash does not leave the final name pointing at contents
  // that never reached the disk.
  fs::rename(tmp, path);
}

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

// Being noreturn, it lets callers use a checked value right after the test.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("credentials: " + what); }

// Lifetimes in days; both are made again this long before they end.
constexpr long kAuthorityDays = 398;
constexpr long kServerDays = 200;
// Counted from their making, the authority is due again at about day 368 and a server certificate
// of full length at about day 170. The check happens only when EnsureCredentials runs.
constexpr long kRenewDays = 30;

Pkey NewEcKey() {
  Pkey k(EVP_EC_gen("P-256"));
  if (!k) Fail("cannot make an EC key");
  return k;
}

Pkey NewRsaKey(unsigned bits) {
  Pkey k(EVP_RSA_gen(bits));
  if (!k) Fail("cannot make an RSA key");
  return k;
}

// No cipher or passphrase is passed, so the PEM holds the key unencrypted and the file's mode is
// what guards it.
std::string KeyPem(EVP_PKEY* k) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!PEM_write_bio_PrivateKey(bio.get(), k, nullptr, nullptr, 0, nullptr, nullptr)) Fail("cannot write a key");
  char* p = nullptr;
  // p points into the BIO's own buffer, so the string has to copy the bytes before the BIO is
  // freed.
  long n = BIO_get_mem_data(bio.get(), &p);
  return std::string(p, static_cast<size_t>(n));
}

std::string CertPem(X509* c) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!PEM_write_bio_X509(bio.get(), c)) Fail("cannot write a certificate");
  char* p = nullptr;
  long n = BIO_get_mem_data(bio.get(), &p);
  return std::string(p, static_cast<size_t>(n));
}

Pkey LoadKey(const fs::path& path) {
  std::string pem = ReadFile(path);
  // The BIO reads pem in place without copying it. pem is declared first and so outlives it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  Pkey k(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!k) Fail("cannot read the key " + path.string());
  return k;
}

Cert LoadCert(const fs::path& path) {
  std::string pem = ReadFile(path);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  Cert c(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!c) Fail("cannot read the certificate " + path.string());
  return c;
}

// The context lets a value refer to the certificates themselves: "hash" is worked out from the
// subject's public key, which must therefore be set already. X509_add_ext stores a copy, so ext is
// still ours to free.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) Fail("bad certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// `names` is the subjectAltName list of a server certificate, or the permitted names of an
// authority (nameConstraints syntax).
Cert MakeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca, long days,
              const std::string& names) {
  Cert c(X509_new());
  // The field counts from zero: 2 means version 3, the one that allows extensions.
  X509_set_version(c.get(), 2);
  std::string serial = RandomBytes(16);
  // With the top bit clear the serial is a positive number that fits its 16 bytes; a first byte of
  // 0xff becomes 0x7f.
  serial[0] = static_cast<char>(serial[0] & 0x7f);
  BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.data()), 16, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c.get()));
  BN_free(bn);
  // Starting an hour back lets a client whose clock is a little slow accept a new certificate.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), days * 86400L);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("chaserun local NFT service"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // Without an issuer the certificate is its own, and its subject is copied as the issuer name.
  // That is why the subject is filled in first.
  X509* iss = issuer ? issuer : c.get();
  X509_set_issuer_name(c.get(), X509_get_subject_name(iss));
  if (ca) {
    // A path length of 0 lets the authority sign server certificates but no further authority.
    AddExt(c.get(), iss, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExt(c.get(), iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Whoever installs the authority trusts it for these names only, not for every site.
    AddExt(c.get(), iss, NID_name_constraints, ("critical," + names).c_str());
  } else {
    AddExt(c.get(), iss, NID_basic_constraints, "critical,CA:FALSE");
    AddExt(c.get(), iss, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExt(c.get(), iss, NID_ext_key_usage, "serverAuth");
    AddExt(c.get(), iss, NID_subject_alt_name, names.c_str());
  }
  AddExt(c.get(), iss, NID_subject_key_identifier, "hash");
  // Signing comes last because the signature covers every field and extension set above; a later
  // change would make it invalid.
  if (!X509_sign(c.get(), issuerKey, EVP_sha256())) Fail("cannot sign a certificate");
  return c;
}

bool IsIpLiteral(const std::string& name) {
  unsigned char buf[16];
  return inet_pton(AF_INET, name.c_str(), buf) == 1 || inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

// Loopback always; the other addresses the service listens on when it is reachable from the
// local network (a phone must find the address it dialled in the certificate).
std::string AltNames(const std::vector<std::string>& extra) {
  std::string s = "IP:127.0.0.1,IP:::1,DNS:localhost";
  for (const auto& n : extra) s += (IsIpLiteral(n) ? ",IP:" : ",DNS:") + n;
  return s;
}

// The authority may sign for loopback (all of 127.0.0.0/8 and ::1), localhost and the
// addresses asked for, each alone.
std::string PermittedNames(const std::vector<std::string>& extra) {
  // In this syntax the part after the slash is a full mask, not a prefix length, so all bits set
  // means that single address.
  std::string s = "permitted;IP:127.0.0.0/255.0.0.0,permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff,"
                  "permitted;DNS:localhost";
  for (const auto& n : extra) {
    unsigned char buf[16];
    // The two families need masks of different length, so IPv4 is tested by itself before
    // IsIpLiteral, which accepts both.
    if (inet_pton(AF_INET, n.c_str(), buf) == 1)
      s += ",permitted;IP:" + n + "/255.255.255.255";
    else if (IsIpLiteral(n))
      s += ",permitted;IP:" + n + "/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";
    else
      s += ",permitted;DNS:" + n;
  }
  return s;
}

// Addresses are matched against the IP entries and other names against the DNS entries. The
// OpenSSL checks can return a negative error as well as 0, hence the comparison with 1. An empty
// list is covered by any certificate.
bool Covers(X509* cert, const std::vector<std::string>& names) {
  for (const auto& n : names) {
    int ok =
        IsIpLiteral(n) ? X509_check_ip_asc(cert, n.c_str(), 0) : X509_check_host(cert, n.c_str(), n.size(), 0, nullptr);
    if (ok != 1) return false;
  }
  return true;
}

// The authority is kept only while it has name constraints, lives past the renewal margin and
// may sign for every name asked for: a test certificate for each name must verify under it.
bool AuthorityServes(X509* ca, EVP_PKEY* caKey, const std::vector<std::string>& names) {
  if (X509_get_ext_by_NID(ca, NID_name_constraints, -1) < 0) return false;
  // X509_cmp_time gives 0 for a date it cannot read, so an unreadable end counts as expired.
  if (X509_cmp_time(X509_get0_notAfter(ca), nullptr) <= 0) return false;
  time_t soon = time(nullptr) + kRenewDays * 86400L;
  if (X509_cmp_time(X509_get0_notAfter(ca), &soon) <= 0) return false;
  if (names.empty()) return true;
  // The probe exists only in memory. As it is signed with caKey and verified under ca, a key that
  // does not belong to the certificate fails here too.
  Pkey probeKey = NewEcKey();
  Cert probe = MakeCert(probeKey.get(), "probe", ca, caKey, false, 1, AltNames(names));
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
  if (!store || !ctx || X509_STORE_add_cert(store.get(), ca) != 1 ||
      X509_STORE_CTX_init(ctx.get(), store.get(), probe.get(), nullptr) != 1)
    return false;
  return X509_verify_cert(ctx.get()) == 1;
}

// A server certificate is issued again before it runs out, and when it would outlive its authority.
bool CertFresh(X509* cert, X509* ca) {
  time_t soon = time(nullptr) + kRenewDays * 86400L;
  return X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0 &&
         ASN1_TIME_compare(X509_get0_notAfter(cert), X509_get0_notAfter(ca)) <= 0;
}

}  // namespace

// Can run at each start: files that exist and still fit are left alone. The service.key path is
// only filled in, not created here.
CredentialFiles EnsureCredentials(const fs::path& dir, const std::vector<std::string>& extraNames) {
  // Only a real folder is made private: a path that names a file or device is refused untouched.
  if (fs::exists(dir) && !fs::is_directory(dir)) Fail(dir.string() + " is not a folder");
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
  CredentialFiles f{dir / "ca.pem",     dir / "ca.key",           dir / "server.pem",
                    dir / "server.key", dir / "registration.key", dir / "service.key"};
  fs::path lockPath = dir / ".credentials.lock";
  // The lock file's contents do not matter. flock waits for the other holder, and the files are
  // examined only afterwards, so the second process finds what the first one made.
  int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0600);
  if (lock < 0) Fail("cannot lock " + lockPath.string());
  ::flock(lock, LOCK_EX);
  try {
    // An authority without name constraints (made by an older version), near its end, or not
    // allowed to sign for an address asked for now is made again: whoever trusted the old one
    // must install the new ca.pem.
    if (fs::exists(f.caKey) && fs::exists(f.caCert) &&
        !AuthorityServes(LoadCert(f.caCert).get(), LoadKey(f.caKey).get(), extraNames))
      fs::remove(f.caCert);
    // The certificate holds the public half of the key, so when either is missing both are made
    // anew.
    if (!fs::exists(f.caKey) || !fs::exists(f.caCert)) {
      Pkey caKey = NewEcKey();
      Cert ca = MakeCert(caKey.get(), "chaserun local NFT service CA", nullptr, caKey.get(), true, kAuthorityDays,
                         PermittedNames(extraNames));
      WriteFileAtomic(f.caKey, KeyPem(caKey.get()));
      WriteFileAtomic(f.caCert, CertPem(ca.get()));
      // The old server certificate was signed by the authority just replaced; removing it makes
      // the step below issue another.
      fs::remove(f.serverCert);
    }
    // A certificate that lacks an address asked for now is issued again by the same authority,
    // so a browser that trusts the authority keeps trusting the service.
    if (fs::exists(f.serverCert)) {
      Cert cert = LoadCert(f.serverCert);
      if (!Covers(cert.get(), extraNames) || !CertFresh(cert.get(), LoadCert(f.caCert).get())) fs::remove(f.serverCert);
    }
    if (!fs::exists(f.serverKey) || !fs::exists(f.serverCert)) {
      Pkey caKey = LoadKey(f.caKey);
      Cert ca = LoadCert(f.caCert);
      Pkey key = NewEcKey();
      // Never past the authority's own end.
      int daysLeft = 0, secondsLeft = 0;
      ASN1_TIME_diff(&daysLeft, &secondsLeft, nullptr, X509_get0_notAfter(ca.get()));
      // With 120 days left on the authority the certificate gets 119, with 398 it gets the full
      // 200. The day held back keeps its end before the authority's, or CertFresh would reject it
      // at the next start.
      long days = std::min<long>(kServerDays, std::max(1, daysLeft - 1));
      Cert cert = MakeCert(key.get(), "localhost", ca.get(), caKey.get(), false, days, AltNames(extraNames));
      WriteFileAtomic(f.serverKey, KeyPem(key.get()));
      WriteFileAtomic(f.serverCert, CertPem(cert.get()));
    }
    // It has no end date, so it is made only when absent.
    if (!fs::exists(f.registrationKey)) WriteFileAtomic(f.registrationKey, KeyPem(NewRsaKey(2048).get()));
  } catch (...) {
    ::flock(lock, LOCK_UN);
    ::close(lock);
    throw;
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return f;
}

// Ownership passes from the smart pointer to m_key, and the destructor frees it. Copying is
// deleted, so that happens once.
RegistrationKey::RegistrationKey(const fs::path& pemFile) { m_key = LoadKey(pemFile).release(); }
RegistrationKey::~RegistrationKey() { EVP_PKEY_free(m_key); }

// Big-endian bytes without leading zeros: an exponent of 65537 becomes 01 00 01, in Base64 AQAB.
static std::string BnBase64(const BIGNUM* bn) {
  std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
  return Base64(bytes);
}

std::string RegistrationKey::PublicXml() const {
  // OpenSSL allocates both numbers for the caller, so they are freed once the text is built.
  BIGNUM *n = nullptr, *e = nullptr;
  if (!EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_N, &n) ||
      !EVP_PKEY_get_bn_param(m_key, OSSL_PKEY_PARAM_RSA_E, &e))
    Fail("the registration key is not RSA");
  std::string xml =
      "<RSAKeyValue><Modulus>" + BnBase64(n) + "</Modulus><Exponent>" + BnBase64(e) + "</Exponent></RSAKeyValue>";
  BN_free(n);
  BN_free(e);
  return xml;
}

std::optional<std::string> RegistrationKey::Decrypt(const std::string& cipher) const {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(m_key, nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return std::nullopt;
  size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(cipher.data());
  // The call without a buffer reports only an upper bound, 256 bytes for a 2048-bit key. The
  // second call sets len to the true length, and the string is cut to it.
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &len, in, cipher.size()) <= 0) return std::nullopt;
  std::string out(len, '\0');
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, cipher.size()) <= 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// Unlike Decrypt it throws on failure. The padding takes at least 11 bytes, so a 2048-bit key
// accepts at most 245 bytes of plain text. Padding is random, so equal inputs give different
// cipher texts.
std::string RegistrationKey::Encrypt(const std::string& plain) const {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(m_key, nullptr), EVP_PKEY_CTX_free);
  size_t len = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_encrypt(ctx.get(), nullptr, &len, in, plain.size()) <= 0)
    Fail("cannot encrypt");
  std::string out(len, '\0');
  if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, plain.size()) <= 0)
    Fail("cannot encrypt");
  out.resize(len);
  return out;
}

}  // namespace nftservice
