// SPDX-License-Identifier: MIT
pragma solidity ^0.8.24;

import {ERC721} from "@openzeppelin/contracts/token/ERC721/ERC721.sol";
import {AccessControl} from "@openzeppelin/contracts/access/AccessControl.sol";
import {Strings} from "@openzeppelin/contracts/utils/Strings.sol";

// The game's hippos. The service holds the minter role and picks the token ids (its own hippo
// ids), so a token id and the id the game shows are the same number.
contract Hippo is ERC721, AccessControl {
    bytes32 public constant MINTER_ROLE = keccak256("MINTER_ROLE");
    string private metadataBase;

    constructor(address admin, address minter, string memory base) ERC721("Chaserun Hippo", "HIPPO") {
        _grantRole(DEFAULT_ADMIN_ROLE, admin);
        _grantRole(MINTER_ROLE, minter);
        metadataBase = base;
    }

    function mint(address to, uint256 id) external onlyRole(MINTER_ROLE) {
        _safeMint(to, id);
    }

    // The service's address can change (another port, another host): its admin moves the base.
    function setMetadataBase(string calldata base) external onlyRole(DEFAULT_ADMIN_ROLE) {
        metadataBase = base;
    }

    function tokenURI(uint256 id) public view override returns (string memory) {
        _requireOwned(id);
        return string.concat(metadataBase, Strings.toString(id), ".json");
    }

    function supportsInterface(bytes4 id) public view override(ERC721, AccessControl) returns (bool) {
        return super.supportsInterface(id);
    }
}
