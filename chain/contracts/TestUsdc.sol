// SPDX-License-Identifier: MIT
pragma solidity ^0.8.24;

import {ERC20} from "@openzeppelin/contracts/token/ERC20/ERC20.sol";
import {Ownable} from "@openzeppelin/contracts/access/Ownable.sol";

// A stand-in for USDC on the development chain only: 6 decimals like the real one, and its owner
// (the treasury) can mint more when it runs dry.
contract TestUsdc is ERC20, Ownable {
    constructor(address owner, uint256 supply) ERC20("Test USD Coin", "USDC") Ownable(owner) {
        _mint(owner, supply);
    }

    function decimals() public pure override returns (uint8) {
        return 6;
    }

    function mint(address to, uint256 amount) external onlyOwner {
        _mint(to, amount);
    }
}
