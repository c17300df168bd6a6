#pragma once
// The app's scenes; a scene's name is the value's name. Only menu and game are loaded in play.
#include <string>

enum class Scene { menu = 0, game = 1, login = 2, lobby = 3 };

inline std::string SceneName(Scene s) {
    switch (s) {
        case Scene::menu:
            return "menu";
        case Scene::game:
            return "game";
        case Scene::login:
            return "login";
        case Scene::lobby:
            return "lobby";
    }
    return "menu";
}

// The first scene the app opens: it holds only the scene loader.
inline constexpr const char* FIRST_SCENE = "loader";
