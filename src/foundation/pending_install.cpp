// Linked only until install/ defines this.
void install_shutdown() {}
