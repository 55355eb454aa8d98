#pragma once
// The few Ethereum encodings the service needs: Keccak-256, RLP, ABI words, addresses and
// EIP-155 signed transactions. Byte strings are std::string; numbers are unsigned 128-bit,
// which holds every token amount and fee the service handles.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nftservice::chain {

__extension__ typedef unsigned __int128 U128;

// Any chain failure: a refused call, a malformed answer, a node that does not answer.
class ChainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Keccak(std::string_view data);

std::string ToHex(std::string_view bytes);                // "0x" + lower-case hex
std::optional<std::string> FromHex0x(std::string_view);   // "0x" optional; nullopt when not hex
std::string Quantity(U128 value);                         // JSON-RPC quantity: "0x0", "0x1f"
std::optional<U128> ParseQuantity(std::string_view hex);  // nullopt when not hex or over 128 bits
std::string DecimalString(U128 value);
// A number of the smallest units as exact decimal text with `decimals` places, trailing zeros
// dropped: (1, 18) is "0.000000000000000001", (1500, 3) is "1.5".
std::string DecimalUnits(U128 value, int decimals);
std::optional<U128> ParseDecimal(std::string_view text);

// Minimal big-endian bytes of a number ("" for zero), as RLP wants them.
std::string BigEndian(U128 value);

// RLP: a byte string item, a number item, and a list of already encoded items.
std::string RlpString(std::string_view bytes);
std::string RlpNumber(U128 value);
std::string RlpList(const std::vector<std::string>& encodedItems);

// ABI: the 4-byte selector of a signature such as "transfer(address,uint256)", and arguments
// that are either one static word or a dynamic byte string (string, bytes).
std::string Selector(std::string_view signature);
struct AbiValue {
  bool dynamic = false;
  std::string data;  // 32 bytes when static
};
AbiValue AbiUint(U128 value);
AbiValue AbiAddress(std::string_view address);  // "0x" + 40 hex digits; throws ChainError otherwise
AbiValue AbiString(std::string_view text);
std::string AbiEncode(const std::vector<AbiValue>& args);
std::string AbiCall(std::string_view signature, const std::vector<AbiValue>& args);
// Reading results: word i as a number (throws when it does not fit), as an address, or the
// dynamic string whose offset is word i.
U128 AbiWordNumber(std::string_view result, size_t index);
std::string AbiWordAddress(std::string_view result, size_t index);
std::string AbiDynamicString(std::string_view result, size_t index);

// Addresses are handled as "0x" + 40 lower-case hex digits.
std::optional<std::string> NormalAddress(std::string_view text);
std::string AddressOfKey(std::string_view privateKey32);
// The address a contract deployed by `sender` with `nonce` gets.
std::string ContractAddress(std::string_view sender, uint64_t nonce);

struct LegacyTx {
  uint64_t nonce = 0;
  U128 gasPrice = 0;
  uint64_t gas = 0;
  std::string to;  // address, or "" to create a contract
  U128 value = 0;
  std::string data;
};
struct SignedTx {
  std::string raw;   // the bytes eth_sendRawTransaction takes
  std::string hash;  // "0x" + Keccak of raw
};
// The EIP-155 signing hash, and the transaction signed with a deterministic (RFC 6979) signature.
std::string SigningHash(const LegacyTx& tx, uint64_t chainId);
SignedTx SignLegacy(const LegacyTx& tx, uint64_t chainId, std::string_view privateKey32);

}  // namespace nftservice::chain
