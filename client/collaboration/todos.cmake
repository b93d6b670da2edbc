# Personal and project to-dos and contacts (no widgets) and their windows.
add_library(horavia_todos STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Todos.cpp ${CMAKE_CURRENT_LIST_DIR}/ProjectTodos.cpp ${CMAKE_CURRENT_LIST_DIR}/TodoStatements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Contacts.cpp)
target_include_directories(horavia_todos PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(horavia_todos PUBLIC horavia_client_data horavia_contacts)

add_library(horavia_todos_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TFormToDoListe.cpp ${CMAKE_CURRENT_LIST_DIR}/TodoEditDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/TFormToDoEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormProjekttodoliste.cpp ${CMAKE_CURRENT_LIST_DIR}/TFormPRToDo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormKontakte.cpp)
target_link_libraries(horavia_todos_ui PUBLIC horavia_todos horavia_contacts_ui horavia_core_ui Qt6::Widgets)
