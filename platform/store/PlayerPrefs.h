#pragma once
// The engine's settings vocabulary over the current engine's Store service. When no store is installed,
// an in-memory one is installed on first use, so code under test needs no file.
#include <string>

namespace eng {
class Store;
namespace PlayerPrefs {

bool HasKey(const std::string& key);
int GetInt(const std::string& key, int def = 0);
float GetFloat(const std::string& key, float def = 0);
std::string GetString(const std::string& key, std::string def = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
void DeleteKey(const std::string& key);
void DeleteAll();
void Save();

// The store behind the calls above on the current engine.
Store& CurrentStore();

}  // namespace PlayerPrefs
}  // namespace eng
