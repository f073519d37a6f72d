// Temporary translation unit so the app library links while the program is built.
namespace {}
